// Values are gathered in 64 bits and compared with the limit after every digit, so a digit string
// of any length is read without wrapping.
#include "catalogue/whole_number.h"

namespace quillmere {

namespace {

constexpr int DigitValue(char c, unsigned base) {
  int value = -1;
  if (c >= '0' && c <= '9') value = c - '0';
  if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  return value < static_cast<int>(base) ? value : -1;
}

}  // namespace

WholeNumber ReadWholeNumber(std::string_view text, uint32_t max) {
  unsigned base = 10;
  if (text.starts_with("0x")) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return {0, WholeNumberRefusal::kNotWhole};
  uint64_t value = 0;
  bool too_large = false;
  for (const char c : text) {
    const int digit = DigitValue(c, base);
    if (digit < 0) return {0, WholeNumberRefusal::kNotWhole};
    // Once too large the value stays so; the remaining characters must still be digits.
    if (!too_large) {
      value = value * base + static_cast<uint64_t>(digit);
      too_large = value > max;
    }
  }
  if (too_large) return {0, WholeNumberRefusal::kTooLarge};
  return {static_cast<uint32_t>(value), WholeNumberRefusal::kNone};
}

}  // namespace quillmere
