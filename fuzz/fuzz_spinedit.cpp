// Fuzz harness for the game-number field: what it reads from typed text, checked against the field's rule written
// out as a grammar, and what leaving the field writes back.
#include "dialogs/Misch.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// An optional sign, then one or more ASCII digits and nothing else; the value clamped into the range.
int32_t Expected(const std::string& text, int32_t min, int32_t max) {
  std::size_t first = 0;
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    first = 1;
  }
  if (first == text.size()) return min;
  if (!std::all_of(text.begin() + static_cast<std::ptrdiff_t>(first), text.end(),
                   [](char c) { return c >= '0' && c <= '9'; }))
    return min;
  while (first + 1 < text.size() && text[first] == '0') ++first;
  const std::string digits = text.substr(first);
  if (digits.size() > 10) return negative ? min : max;  // beyond any 32-bit value
  const long long magnitude = std::stoll(digits);
  return static_cast<int32_t>(std::clamp<long long>(negative ? -magnitude : magnitude, min, max));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TSpinEdit field;
  field.Text.assign(reinterpret_cast<const char*>(data), size);
  const int32_t value = field.Value();
  if (value != Expected(field.Text, field.MinValue, field.MaxValue)) std::abort();
  // Leaving the field shows the value as plain digits, which read as the same value.
  field.Exit();
  if (field.Text != std::to_string(value) || field.Value() != value) std::abort();
  return 0;
}
