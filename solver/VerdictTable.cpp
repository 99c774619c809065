// Reading the verdict table: every row checked, and the letters counted against the header's counts.
#include "solver/VerdictTable.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace tarmelune::solver {

namespace {

// Letters in one row. The 65536 numbers from First to Last fill exactly 1024 rows, so Parse can
// demand this length of the last row too.
constexpr size_t kRow = 64;

// A number at the start of `text`, which it moves past.
std::optional<long> Number(std::string_view& text) {
  long value = 0;
  // Accepts a minus sign but no leading blank or plus; on failure, overflow included, `text` stays
  // where it was.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{}) return std::nullopt;
  text.remove_prefix(static_cast<size_t>(end - text.data()));
  return value;
}

bool Skip(std::string_view& text, std::string_view word) {
  if (!text.starts_with(word)) return false;
  text.remove_prefix(word.size());
  return true;
}

// "# winnable W, lost L, unknown U, not solved yet N"
std::optional<std::array<long, 4>> Counts(std::string_view line) {
  std::array<long, 4> counts{};
  const std::string_view words[4] = {"# winnable ", ", lost ", ", unknown ", ", not solved yet "};
  for (size_t i = 0; i < 4; ++i) {
    if (!Skip(line, words[i])) return std::nullopt;
    const std::optional<long> n = Number(line);
    if (!n) return std::nullopt;
    counts[i] = *n;
  }
  // Text after the fourth number makes the line an ordinary comment, which Parse passes over.
  if (!line.empty()) return std::nullopt;
  return counts;
}

}  // namespace

std::optional<VerdictTable> VerdictTable::Parse(std::string_view text) {
  VerdictTable table;
  const size_t numbers = static_cast<size_t>(Last - First + 1);
  table.letters_.reserve(numbers);
  std::optional<std::array<long, 4>> header;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a newline gives npos, where end + 1 would wrap to 0 and the loop would
    // never finish.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.starts_with('#')) {
      if (const auto counts = Counts(line)) {
        if (header) return std::nullopt;
        header = counts;
      }
      continue;
    }
    const std::optional<long> start = Number(line);
    // The letters read so far fix the next row's number: after two rows it must be -32768 + 128 =
    // -32640. After a full table 32768 would still fit, so the size test refuses that extra row.
    if (!start || *start != First + static_cast<long>(table.letters_.size()) || !Skip(line, " ") ||
        line.size() != kRow || table.letters_.size() >= numbers)
      return std::nullopt;
    for (const char c : line)
      if (c != 'w' && c != 'l' && c != 'u' && c != '.') return std::nullopt;
    table.letters_.append(line);
  }
  if (!header || table.letters_.size() != numbers) return std::nullopt;
  const char letters[4] = {'w', 'l', 'u', '.'};
  // Catches a letter changed into another valid one, which the row checks let through.
  for (size_t i = 0; i < 4; ++i)
    if (static_cast<long>(std::count(table.letters_.begin(), table.letters_.end(), letters[i])) != (*header)[i])
      return std::nullopt;
  return table;
}

VerdictTable::Verdict VerdictTable::Of(int32_t number) const {
  // A table not filled by Parse has no letters to index.
  if (number < First || number > Last || letters_.empty()) return Verdict::Unknown;
  switch (letters_[static_cast<size_t>(number - First)]) {
    case 'w': return Verdict::Winnable;
    case 'l': return Verdict::Lost;
    // Both 'u' and '.' end here, so callers cannot tell undecided from not yet solved.
    default: return Verdict::Unknown;
  }
}

}  // namespace tarmelune::solver
