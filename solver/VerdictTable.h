// The verdict per game number as solver/verdicts.txt holds it, read back for the game-number dialog.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarmelune::solver {

class VerdictTable {
 public:
  enum class Verdict { Winnable, Lost, Unknown };

  // Reads the table as tools/solve/verdicts.py writes it: comment lines starting with '#', among them the counts
  // line, then one row per 64 numbers from -32768 on, each its first number and 64 letters (w, l, u or . for not
  // solved). Anything else (a row missing, out of order or cut short, a letter it does not know, counts that do not
  // match the letters) is a damaged table: nothing, so that no verdict is read from it.
  static std::optional<VerdictTable> Parse(std::string_view text);

  // The verdict of a game number; Unknown for a number outside the game's range.
  Verdict Of(int32_t number) const;

  static constexpr int32_t First = -32768, Last = 32767;
  // The table is a few tens of kilobytes; a file far larger is no table of ours.
  static constexpr size_t MaxFileSize = 256 * 1024;

 private:
  std::string letters_;  // one a number, from First on
};

}  // namespace tarmelune::solver
