// The strict reading of a number given on a command line, where a slip of typing must be refused
// rather than read as another number. The window's fields keep their lenient rules
// (number_text.h).
#pragma once

#include <cstdint>
#include <string_view>

namespace quillmere {

enum class WholeNumberRefusal { kNone, kNotWhole, kTooLarge };

struct WholeNumber {
  uint32_t value = 0;  // when nothing was refused
  WholeNumberRefusal refusal = WholeNumberRefusal::kNone;

  explicit operator bool() const { return refusal == WholeNumberRefusal::kNone; }
};

// The largest value a stage's 32-bit field holds.
inline constexpr uint32_t kLargestFieldValue = 0xFFFFFFFF;

// Reads text as a whole number: decimal digits ("12", "007"), or "0x" followed by hexadecimal
// digits of either case ("0x1F"), and nothing before, between or after them: no sign, blank,
// exponent, fraction or grouping. Refuses any other text, the empty one too, as kNotWhole ("1e3",
// "+5", " 5", "0x", "0X10", "12abc"), and a value above max as kTooLarge, however many digits it
// has. Allocates nothing.
[[nodiscard]] WholeNumber ReadWholeNumber(std::string_view text, uint32_t max = kLargestFieldValue);

}  // namespace quillmere
