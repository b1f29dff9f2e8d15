// Whole numbers as the JSON texts write them: decimal digits, a minus before a negative one,
// no sign nor leading zero otherwise.
#pragma once

#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace quillmere {

// The most characters a 32-bit number takes: "-2147483648".
inline constexpr std::size_t kMaxDigits = 11;

namespace decimal_detail {

// The eight decimal digits of value (below 10^8, leading zeros included) as the values 0 to 9,
// one per byte of a word, the first digit in the lowest byte: value split into halves of four
// digits, each into pairs, each pair into digits, all halves and pairs at once (each step a
// multiplication that divides every part by 100 or 10 exactly over its range).
inline uint64_t EightDigits(uint32_t value) {
  uint64_t x = (value / 10000) | static_cast<uint64_t>(value % 10000) << 32;
  const uint64_t hundreds = ((x * 10486) >> 20) & 0x0000007F0000007Fu;
  x = hundreds | (x - hundreds * 100) << 16;
  const uint64_t tens = ((x * 103) >> 10) & 0x000F000F000F000Fu;
  return tens | (x - tens * 10) << 8;
}

}  // namespace decimal_detail

// Writes value at out (room for kMaxDigits there, which may all be written over); returns the end
// of the number.
inline char* PutUnsigned(uint32_t value, char* out) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr uint64_t kZeros = 0x3030303030303030u;
    if (value < 10) {
      *out = static_cast<char>('0' + value);
      return out + 1;
    }
    if (value >= 100000000) {
      const uint32_t high = value / 100000000;
      if (high >= 10) {
        *out++ = static_cast<char>('0' + high / 10);
        *out++ = static_cast<char>('0' + high % 10);
      } else {
        *out++ = static_cast<char>('0' + high);
      }
      const uint64_t digits = decimal_detail::EightDigits(value - high * 100000000) + kZeros;
      std::memcpy(out, &digits, sizeof digits);
      return out + 8;
    }
    // Below 10^8: the leading zeros are the lowest bytes that are zero, shifted out.
    const uint64_t digits = decimal_detail::EightDigits(value);
    const int zeros = std::countr_zero(digits) / 8;
    const uint64_t text = (digits >> (8 * zeros)) + kZeros;
    std::memcpy(out, &text, sizeof text);
    return out + 8 - zeros;
  } else {
    return std::to_chars(out, out + kMaxDigits, value).ptr;
  }
}

inline char* PutSigned(int32_t value, char* out) {
  if (value >= 0) return PutUnsigned(static_cast<uint32_t>(value), out);
  *out = '-';
  return PutUnsigned(0u - static_cast<uint32_t>(value), out + 1);
}

}  // namespace quillmere
