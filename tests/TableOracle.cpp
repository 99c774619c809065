// The table oracle: the invariants of the table state and of its picture, checked from the outside.
#include "tests/TableOracle.h"

#include <algorithm>

namespace oracle {

namespace {

// Checks a table against its own rules and renders it as text for comparison. TableFaults counts
// where each card lies in columns, stock and foundation, then compares sprites with pixel places
// worked out here from literal numbers instead of Geometry, so a wrong metric there shows up as a
// fault. TableState and Picture turn state and drawing into lines, and Differences compares two
// such lists.
constexpr int kFanStep = 16;  // pixels between fan cards, in both layouts
constexpr int kFanRows = 19;  // the threshold of the first column; each fanned column to its left lowers it by one

// Counts down to the first empty cell without consulting ColumnTop, which is itself under test.
// The row limit is tested first, so a full column of 100 never reads row 101.
int ColumnLength(const Table& tab, int col) {
  int n = 0;
  while (n < Table::MaxRows && tab.Grid[n + 1][col] != 0) ++n;
  return n;
}

}  // namespace

// Holds for an unscrolled window only. Row 2 of column 3 in the normal layout gives left 192, top
// 36.
Px CellPx(bool narrow, int row, int col) {
  return narrow ? Px{71 * (col - 1), 24 * (row - 1) + 1} : Px{88 * (col - 1) + 16, 32 * (row - 1) + 4};
}

Px FoundationPx(bool narrow, int pos, int family) {
  return narrow ? Px{711 + pos, 120 + 24 * family} : Px{896 + pos, 132 + 32 * family};
}

// Gathers faults instead of stopping at the first; an empty result means that none was found.
std::string TableFaults(TestTable& t, const Checks& checks) {
  const Table& tab = t.T();
  const Game& g = t.TheGame();
  const bool narrow = t.form->Geo.Narrow != 0;
  std::string out;
  auto fail = [&out](const std::string& s) {
    // The size is tested before the text is added, so the last message may run past 2000
    // characters and later ones are dropped.
    if (out.size() < 2000) out += "\n  " + s;
  };
  auto sprite = [&t](int n) { return t.form->Cards[n]; };

  // Cells and CardPos, both ways; columns without gaps; ColumnTop.
  std::vector<int> seen(106, 0), len(11, 0);
  for (int c = 1; c <= 10; ++c) {
    const int L = len[c] = ColumnLength(tab, c);
    const std::string col = "column " + std::to_string(c);
    for (int r = L + 1; r <= Table::MaxRows; ++r)
      if (tab.Grid[r][c] != 0) fail(col + " has a gap above row " + std::to_string(r));
    if (tab.ColumnTop[c] != (L > 0 ? tab.Grid[L][c] : 0)) fail("ColumnTop of " + col);
    for (int r = 1; r <= L; ++r) {
      const int n = tab.Grid[r][c];
      // A bad number is reported and skipped, since it would index past seen and CardPos below.
      if (n < 1 || n > 104) {
        fail("no card number in row " + std::to_string(r) + " of " + col);
        continue;
      }
      ++seen[n];
      if (!(tab.CardPos[n] == CellPos{r, c})) fail("card " + std::to_string(n) + " does not know its cell");
    }
  }

  // The stock.
  std::vector<int> stock;
  if (checks.stock) {
    stock = *checks.stock;
  } else {
    // StockNext is the next card to deal, so 105 means an empty stock.
    if (tab.StockNext < 51 || tab.StockNext > 105) fail("StockNext " + std::to_string(tab.StockNext));
    // Starting no lower than 51 keeps a bad StockNext from claiming tableau cards as stock as
    // well.
    for (int n = std::max(51, tab.StockNext); n <= 104; ++n) stock.push_back(n);
    if (g.Current.GameActive && checks.wholeDeck && sprite(105)->Visible != (tab.StockNext <= 104))
      fail("the stock sprite shown or hidden wrongly");
    // With StockNext at 95, cards 95 to 104 remain and the caption must read 10.
    if (g.Current.GameActive && checks.wholeDeck && t.form->Stapelzahl->Caption != std::to_string(105 - tab.StockNext))
      fail("the stock count");
  }
  for (int n : stock) {
    ++seen[n];
    if (!(tab.CardPos[n] == CellPos{0, 0}) || sprite(n)->Visible) fail("stock card " + std::to_string(n) + " shown");
  }

  // The foundation: whole families, drawn disabled at their pile places.
  if (tab.FamiliesDone < 0 || tab.FamiliesDone > 8) fail("FamiliesDone " + std::to_string(tab.FamiliesDone));
  // FamiliesDone was only reported above when out of range; the clamp keeps k inside the
  // Foundation array.
  for (int k = 1; k <= std::clamp(tab.FamiliesDone, 0, 8); ++k)
    for (int p = 1; p <= 13; ++p) {
      const int n = tab.Foundation[p][k];
      if (n < 1 || n > 104) {
        fail("an empty foundation slot");
        continue;
      }
      ++seen[n];
      const TCard* s = sprite(n);
      if (!(tab.CardPos[n] == CellPos{-p, -k})) fail("foundation card " + std::to_string(n) + " lies elsewhere");
      if (!s->Visible || s->Enabled || !(Px{s->Left, s->Top} == FoundationPx(narrow, p, k)))
        fail("foundation card " + std::to_string(n) + " not drawn disabled at its pile place");
    }
  for (int n = 1; n <= 104; ++n) {
    const bool aside = !checks.wholeDeck && seen[n] == 0;
    if (aside && (!(tab.CardPos[n] == CellPos{0, 0}) || sprite(n)->Visible))
      fail("card " + std::to_string(n) + " laid aside but shown or placed");
    // Columns, stock and foundation have all added to seen by now: 0 means a lost card, 2 or more
    // a card in several places. With a partial deck, a count of 0 is allowed.
    if (seen[n] != 1 && !aside) fail("card " + std::to_string(n) + " lies in " + std::to_string(seen[n]) + " places");
  }

  // The picture: fan thresholds, every tableau card at its cell or fan place, shown, over the card above.
  std::vector<int> z(106, -1);
  const auto& order = t.form->ZOrder();
  for (int i = 0; i < static_cast<int>(order.size()); ++i) {
    const int tag = order[static_cast<size_t>(i)]->Tag;
    // The sprite is compared as well as the tag, so another control with the same tag is not taken
    // for a card. A higher z lies further in front.
    if (tag >= 1 && tag <= 105 && order[static_cast<size_t>(i)] == sprite(tag)) z[tag] = i;
  }
  const bool selected = g.Taken.SelectedCard > 0;
  std::vector<int> fanLow(11, -1);  // lowest stacking place of each fan; -1: no fan cards
  int fannedLeft = 0;
  for (int c = 1; c <= 10; ++c) {
    const FanState fan = tab.ColumnFan[c];
    const std::string col = "column " + std::to_string(c);
    // The column's own fan is added to fannedLeft only afterwards, as it lowers just the columns
    // to its right. With columns 2 and 5 fanned, the thresholds are 19 for columns 1 and 2, 18 for
    // 3 to 5 and 17 for 6 to 10.
    if (fan.FanRow != kFanRows - fannedLeft) fail(col + " threshold " + std::to_string(fan.FanRow));
    if (!fan.Fanned && len[c] > fan.FanRow) fail(col + " reaches past its threshold unfanned");
    // A column ending exactly at its threshold may be fanned or not: a fan starts with the first
    // card past that row and ends only when the pivot in it goes.
    if (fan.Fanned && len[c] < fan.FanRow) fail(col + " fanned without its pivot");
    fannedLeft += fan.Fanned;
    for (int r = 1; r <= len[c]; ++r) {
      const int n = tab.Grid[r][c];
      if (n < 1 || n > 104) continue;
      const TCard* s = sprite(n);
      const std::string cell = col + " row " + std::to_string(r);
      const bool inFan = fan.Fanned && r > fan.FanRow;
      if (inFan && (fanLow[c] < 0 || z[n] < fanLow[c])) fanLow[c] = z[n];
      if (r > 1 && z[n] < z[tab.Grid[r - 1][c]]) fail(cell + " under the card above");
      if (!selected && (s->Marked || !s->Enabled)) fail(cell + " marked or disabled with nothing selected");
      // Only the position test is left out for a dragged run; its stacking has been checked above.
      // RunLast counts the cards after the first, so RunRow 5 and RunLast 2 cover rows 5 to 7.
      if (checks.skipDraggedRun && c == g.Taken.RunCol && r >= g.Taken.RunRow && r <= g.Taken.RunRow + g.Taken.RunLast)
        continue;
      const Px straight = CellPx(narrow, inFan ? fan.FanRow : r, c);
      // Fan cards share the pivot's top and step right: with FanRow 18, row 20 lies 32 pixels
      // right of the pivot.
      const Px want{straight.left + (inFan ? kFanStep * (r - fan.FanRow) : 0), straight.top};
      if (!s->Visible || !(Px{s->Left, s->Top} == want))
        fail(cell + " drawn at " + std::to_string(s->Left) + "," + std::to_string(s->Top) + ", not " +
             std::to_string(want.left) + "," + std::to_string(want.top));
    }
  }
  // A fan reaches to the right: it lies over every card of the columns there, their fans included.
  for (int c = 1; c <= 10 && checks.fansOverTheRight; ++c)
    for (int d = c + 1; d <= 10 && fanLow[c] >= 0; ++d)
      for (int r = 1; r <= len[d]; ++r)
        if (z[tab.Grid[r][d]] > fanLow[c])
          fail("row " + std::to_string(r) + " of column " + std::to_string(d) + " over the fan of column " +
               std::to_string(c));

  if (!selected && tab.StashDepth != 0) fail("pieces parked with nothing selected");
  if (tab.StashDepth < 0 || tab.StashDepth > 12) fail("StashDepth " + std::to_string(tab.StashDepth));
  return out;
}

// Holds no coordinates or fan thresholds; those are in Picture. Every row is walked and written
// with its number, so a gap in a column shows too.
std::vector<std::string> TableState(TestTable& t) {
  const Table& tab = t.T();
  std::vector<std::string> lines;
  for (int32_t c = 1; c <= 10; ++c) {
    std::string line = "column " + std::to_string(c) + ":";
    for (int32_t r = 1; r <= Table::MaxRows; ++r)
      if (tab.Grid[r][c] != 0) line += " " + std::to_string(r) + "=" + std::to_string(tab.Grid[r][c]);
    lines.push_back(line + " | top " + std::to_string(tab.ColumnTop[c]));
  }
  for (int32_t n = 1; n <= 104; ++n) {
    const TCard* s = tab.Cards[n];
    lines.push_back("card " + std::to_string(n) + ": (" + std::to_string(tab.CardPos[n].Row) + "," +
                    std::to_string(tab.CardPos[n].Col) + ")" + (s->Visible ? " shown" : " hidden") +
                    (s->Enabled ? " enabled" : " disabled") + (s->Marked ? " marked" : ""));
  }
  for (int32_t k = 1; k <= tab.FamiliesDone; ++k) {
    std::string line = "family " + std::to_string(k) + ":";
    for (int32_t p = 1; p <= 13; ++p) line += " " + std::to_string(tab.Foundation[p][k]);
    lines.push_back(line);
  }
  lines.push_back("stock " + std::to_string(tab.StockNext) + " families " + std::to_string(tab.FamiliesDone) +
                  " Stapelzahl " + t.form->Stapelzahl->Caption + (tab.Cards[105]->Visible ? " shown" : " hidden"));
  lines.push_back("selected " + std::to_string(t.TheGame().Taken.SelectedCard) + " parked " +
                  std::to_string(tab.StashDepth));
  return lines;
}

// Hidden cards get no line, so tables showing different numbers of cards yield lists of different
// lengths.
std::vector<std::string> Picture(TestTable& t) {
  const Table& tab = t.T();
  std::vector<std::string> lines;
  for (int32_t c = 1; c <= 10; ++c)
    lines.push_back("fan " + std::to_string(c) + ": " + std::to_string(tab.ColumnFan[c].FanRow) +
                    (tab.ColumnFan[c].Fanned ? " fanned" : ""));
  for (int32_t n = 1; n <= 104; ++n)
    if (tab.Cards[n]->Visible)
      lines.push_back("card " + std::to_string(n) + " at " + std::to_string(tab.Cards[n]->Left) + "," +
                      std::to_string(tab.Cards[n]->Top));
  return lines;
}

// Lines are paired by index, so both lists must come from the same function. Unequal lengths end
// the comparison without details, and an empty result means equal lists.
std::string Differences(const std::vector<std::string>& want, const std::vector<std::string>& got) {
  if (want.size() != got.size()) return "a different number of lines";
  std::string out;
  for (size_t i = 0; i < want.size(); ++i)
    if (want[i] != got[i]) out += "\n  want " + want[i] + "\n  got  " + got[i];
  return out;
}

}  // namespace oracle
