// Fills the statistics window items from the counters and record tables.
#include "dialogs/Statistik.h"

namespace {

constexpr int kLineLeft = 72;
constexpr int kLineTop = 288;
constexpr int kLineFontPx = 13;

// Lines are spaced 1.2 font heights (16 px) apart, each rounded on its own, so the gaps alternate
// between 19 and 20 px. Integer arithmetic keeps the rounding exact (half to even).
int LineTop(int k) {
  const int tenths = (k - 1) * 192;
  int q = tenths / 10;
  const int r = tenths % 10;
  if (r > 5 || (r == 5 && q % 2 != 0)) ++q;
  return kLineTop + q;
}

TextItem Item(int left, int top, int width, int height, int fontPx, bool bold) {
  TextItem t;
  t.Left = left;
  t.Top = top;
  t.Width = width;
  t.Height = height;
  t.FontPx = fontPx;
  t.Bold = bold;
  t.Color = TStatistik::Yellow;
  return t;
}

}  // namespace

TStatistik::TStatistik()
    : PSiege(Item(40, 24, 361, 49, 30, true)),
      PSiegep(Item(88, 80, 177, 33, 23, false)),
      PVerluste(Item(40, 144, 361, 49, 30, true)),
      PVerlustep(Item(88, 200, 177, 33, 23, false)) {
  Lines[1] = Item(kLineLeft, kLineTop, 40, 16, kLineFontPx, false);
}

void TStatistik::FormActivate(const Statistics& s) {
  PSiege.Caption = NumText(s.Wins) + " Spiele gewonnen";
  PVerluste.Caption = NumText(s.Losses) + " Spiele verloren";

  // 64-bit throughout: counters read from a file can be anything, and 100 * Wins overflows early.
  const int64_t total = int64_t{s.Wins} + int64_t{s.Losses};
  if (total > 0) {
    int64_t p = (100 * int64_t{s.Wins}) / total;
    if ((100 * int64_t{s.Wins}) % total != 0 && p < 0)
      --p;  // floor, not truncation, when odd counters make the quotient negative
    PSiegep.Caption = " ( " + std::to_string(p) + " % )";
    PVerlustep.Caption = " ( " + std::to_string(100 - p) + " % )";
  }

  for (int k = 1; k <= 16; ++k) {
    TextItem& line = Lines[static_cast<size_t>(k)];
    if (k > 1) {
      line.Left = Lines[1].Left;
      line.Width = Lines[1].Width;
      line.Height = Lines[1].Height;
      line.FontPx = Lines[1].FontPx;
      line.Bold = Lines[1].Bold;
    }
    line.Top = LineTop(k);
    line.Caption.clear();
    line.Color = Yellow;
  }

  for (int32_t j = 1; j <= 10; ++j) {
    const RecordEntry& e = s.BestGames[static_cast<size_t>(j)];
    if (e.Moves < 1000) {
      TextItem& line = Lines[static_cast<size_t>(j)];
      line.Caption = NumText(j) + ". " + NumText(e.Moves) + " Züge: " + e.Text + "            ";
      if (j == s.BestMark) line.Color = Red;
    }
  }

  Lines[11].Caption = "...";

  for (int32_t i = 1; i <= 5; ++i) {
    const RecordEntry& e = s.LongGames[static_cast<size_t>(i)];
    if (e.Moves > 0) {
      TextItem& line = Lines[static_cast<size_t>(17 - i)];
      line.Caption = NumText(-i) + ". " + NumText(e.Moves) + " Züge: " + e.Text;
      if (10 + i == s.LongMark) line.Color = Red;
    }
  }
}
