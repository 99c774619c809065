// Writes valid save files into a directory: a fresh deal, a game with removed families and a fanned column, the
// statistics-only variant, both older generations and a record text with every code.
#include "store/SaveFile.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

SaveContent Statistics() {
  SaveContent f;
  f.Wins = 14;
  f.Losses = 9;
  for (size_t i = 0; i < 10; ++i) f.Records[i] = {1000, ""};
  for (size_t i = 10; i < 15; ++i) f.Records[i] = {0, ""};
  f.Records[0] = {161, "Nr 4711  05.03.2024 09:07 - Jürgen"};
  f.Records[10] = {402, "Nr -17  01.12.2025 22:30"};
  return f;
}

// Fifty cards in five rows, the rest in the stock.
SaveContent Deal() {
  SaveContent f = Statistics();
  f.GameActive = true;
  f.auchaufLeer = true;
  f.beimBeendenspeichern1 = true;
  f.GameNumber = 4711;
  f.StockNext = 51;
  for (int32_t n = 1; n <= 104; ++n) {
    const int32_t value = (n * 37) % 52 + 1;
    f.Cards[n] = n <= 50 ? SavedCard{value, (n - 1) / 10 + 1, (n - 1) % 10 + 1} : SavedCard{value, 0, 0};
  }
  for (size_t c = 1; c <= 10; ++c) f.Fans[c] = {19, false};
  f.MoveCount = 0;
  return f;
}

// Two families removed, a first column of 21 cards fanned below row 19, ten cards left in the stock.
SaveContent Middle() {
  SaveContent f = Deal();
  f.Narrow = 1;
  f.erweitert = true;
  f.nachnamenfragen = true;
  f.FamiliesDone = 2;
  f.StockNext = 95;
  for (int32_t n = 1; n <= 26; ++n)
    f.Cards[n] = {13 * ((n - 1) / 13) + (n - 1) % 13 + 1, -((n - 1) % 13 + 1), -((n - 1) / 13 + 1)};
  for (int32_t n = 27; n <= 47; ++n) f.Cards[n] = {(n * 11) % 52 + 1, n - 26, 1};
  for (int32_t n = 48; n <= 94; ++n) f.Cards[n] = {(n * 11) % 52 + 1, (n - 48) / 9 + 1, (n - 48) % 9 + 2};
  for (int32_t n = 95; n <= 104; ++n) f.Cards[n] = {(n * 11) % 52 + 1, 0, 0};
  f.Fans[1] = {19, true};
  for (size_t c = 2; c <= 10; ++c) f.Fans[c] = {18, false};
  f.MoveCount = 233;
  return f;
}

// The layout of the older generations, from a file of the current one: no record entries, no tick of the name
// prompt and no move count; the oldest also has no marker and no layout.
std::string Older(const SaveContent& f, bool oldest) {
  ElementWriter out;
  if (!oldest) {
    out.WriteInt(-2);
    out.WriteInt(f.Narrow);
  }
  out.WriteInt(f.Wins);
  out.WriteInt(f.Losses);
  out.WriteFlag(f.GameActive);
  out.WriteFlag(f.erweitert);
  out.WriteFlag(f.auchaufLeer);
  out.WriteFlag(f.beimBeendenspeichern1);
  out.WriteInt(f.GameNumber);
  out.WriteInt(f.FamiliesDone);
  out.WriteInt(f.StockNext);
  for (size_t n = 1; n <= 104; ++n) {
    out.WriteInt(f.Cards[n].Value);
    out.WriteInt(f.Cards[n].Row);
    out.WriteInt(f.Cards[n].Col);
  }
  for (size_t c = 1; c <= 10; ++c) {
    out.WriteInt(f.Fans[c].FanRow);
    out.WriteFlag(f.Fans[c].Fanned);
  }
  return out.Bytes();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
    return 2;
  }
  SaveContent codes = Statistics();
  std::string all;
  for (int c = 1; c <= 255; ++c) all += static_cast<char>(c);
  ElementWriter text;  // every code through the reader's own conversion
  for (unsigned char c : all) text.WriteInt(c);
  text.WriteInt(0);
  ElementReader(text.Bytes()).ReadText(codes.Records[3].Text);
  codes.Records[3].Moves = 300;

  const std::pair<const char*, std::string> files[] = {
      {"deal.dat", WriteSaveFile(Deal(), true)},
      {"middle.dat", WriteSaveFile(Middle(), true)},
      {"statistics.dat", WriteSaveFile(Middle(), false)},
      {"not-running.dat", WriteSaveFile(Statistics(), true)},
      {"codes.dat", WriteSaveFile(codes, false)},
      {"older.dat", Older(Middle(), false)},
      {"oldest.dat", Older(Deal(), true)},
  };
  for (const auto& [name, bytes] : files) {
    std::ofstream out(std::string(argv[1]) + "/" + name, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) return 1;
  }
  return 0;
}
