// Hexadecimal digits of the stage's JSON form: the grids' cells as words of 4 or 8 digits, and
// byte strings (the BGM name, a group's head) as two digits a byte. Lower case is written, either
// case is read.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <type_traits>

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace quillmere {

inline constexpr char kHexDigits[] = "0123456789abcdef";

// The two hexadecimal digits of each byte.
inline constexpr std::array<std::array<char, 2>, 256> kHexPairs = [] {
  std::array<std::array<char, 2>, 256> pairs{};
  for (int b = 0; b < 256; ++b) pairs[b] = {kHexDigits[b >> 4], kHexDigits[b & 0xF]};
  return pairs;
}();

// The value of each hexadecimal digit (either case); 0xFF for every other byte.
inline constexpr std::array<uint8_t, 256> kHexValues = [] {
  std::array<uint8_t, 256> values{};
  values.fill(0xFF);
  for (int d = 0; d < 10; ++d) values['0' + d] = static_cast<uint8_t>(d);
  for (int d = 0; d < 6; ++d) {
    values['a' + d] = static_cast<uint8_t>(10 + d);
    values['A' + d] = static_cast<uint8_t>(10 + d);
  }
  return values;
}();

// The digit's value, or -1 for a character that is no hexadecimal digit.
inline int HexValue(char c) {
  const uint8_t value = kHexValues[static_cast<uint8_t>(c)];
  return value == 0xFF ? -1 : value;
}

// The bytes as two lower-case digits each.
inline std::string HexBytes(const uint8_t* bytes, std::size_t count) {
  std::string text(2 * count, '0');
  for (std::size_t i = 0; i < count; ++i) std::memcpy(&text[2 * i], kHexPairs[bytes[i]].data(), 2);
  return text;
}

// Writes value as digits (4 or 8) lower-case hexadecimal digits at out, the highest first.
template <int digits>
void PutHexCell(uint32_t value, char* out) {
  static_assert(digits == 4 || digits == 8);
  if constexpr (std::endian::native == std::endian::little) {
    // All digits at once, one per byte of a word: the value's nibbles spread out to a byte each,
    // the highest into the lowest byte (the first character), then turned into characters.
    using Word = std::conditional_t<digits == 8, uint64_t, uint32_t>;
    constexpr Word kOnes = static_cast<Word>(0x0101010101010101u);
    Word v = value;
    if constexpr (digits == 8) v = (v | v << 16) & 0x0000FFFF0000FFFFu;
    v = (v | v << 8) & static_cast<Word>(0x00FF00FF00FF00FFu);
    v = (v | v << 4) & kOnes * 0x0F;
    if constexpr (digits == 8) {
      v = __builtin_bswap64(v);
    } else {
      v = __builtin_bswap32(v);
    }
    // Nibbles from 10 up carry into bit 4 when 6 is added: they become 'a' to 'f'.
    const Word letters = ((v + kOnes * 6) >> 4) & kOnes;
    v += kOnes * '0' + letters * ('a' - '0' - 10);
    std::memcpy(out, &v, sizeof v);
  } else {
    for (int byte = digits / 2 - 1; byte >= 0; --byte, out += 2) {
      std::memcpy(out, kHexPairs[(value >> (8 * byte)) & 0xFF].data(), 2);
    }
  }
}

// The word that digits hexadecimal digits (4 or 8) give, the first the highest; nothing when any
// of the characters is no hexadecimal digit. Reads exactly digits characters at text.
template <int digits>
std::optional<uint32_t> HexCell(const char* text) {
  static_assert(digits == 4 || digits == 8);
  if constexpr (std::endian::native == std::endian::little) {
    // All the characters at once, one per byte of a word, the first in the lowest byte (the
    // grids are most of a document, and this reads them several times faster than one by one).
    using Word = std::conditional_t<digits == 8, uint64_t, uint32_t>;
    constexpr Word kOnes = static_cast<Word>(0x0101010101010101u);
    constexpr Word kHigh = kOnes * 0x80;
    Word v;
    std::memcpy(&v, text, sizeof v);
    if (v & kHigh) return std::nullopt;
    // Below 0x80 each byte plus (0x80 - bound) sets its high bit exactly when it is >= bound, and
    // no byte carries into the next.
    const Word digit = (v + kOnes * (0x80 - '0')) & ~(v + kOnes * (0x80 - '9' - 1)) & kHigh;
    const Word folded = v | kOnes * 0x20;  // 'A'..'F' to 'a'..'f'
    const Word letter =
        (folded + kOnes * (0x80 - 'a')) & ~(folded + kOnes * (0x80 - 'f' - 1)) & kHigh;
    if ((digit | letter) != kHigh) return std::nullopt;
    // The digit's value is its low four bits, plus 9 for a letter; then neighbours join, the
    // lower byte the higher digit: pairs of digits into bytes, pairs of bytes into halves.
    const Word nibbles = (v & kOnes * 0x0F) + (letter >> 7) * 9;
    const Word bytes = (nibbles << 4 | nibbles >> 8) & static_cast<Word>(0x00FF00FF00FF00FFu);
    if constexpr (digits == 4) {
      return static_cast<uint32_t>((bytes << 8 | bytes >> 16) & 0xFFFF);
    } else {
      const uint64_t halves = (bytes << 8 | bytes >> 16) & 0x0000FFFF0000FFFFu;
      return static_cast<uint32_t>(halves << 16 | halves >> 32);
    }
  } else {
    uint32_t cell = 0;
    for (int d = 0; d < digits; ++d) {
      const uint8_t digit = kHexValues[static_cast<uint8_t>(text[d])];
      if (digit == 0xFF) return std::nullopt;
      cell = cell << 4 | digit;
    }
    return cell;
  }
}

// Two cells of eight digits, at text and at text + 9 (one character between them, not read), as
// HexCell<8> reads each; false when any of their sixteen digits is no hexadecimal digit. Reads the
// 17 characters at text.
inline bool HexCellPair(const char* text, uint32_t& first, uint32_t& second) {
#if defined(__SSE2__) && defined(__x86_64__)
  // The sixteen digits in one register, the first cell's in the lower half. Bytes from 0x80 are
  // negative to the signed comparisons, so neither digits nor letters.
  const __m128i v = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(text)),
                                       _mm_loadl_epi64(reinterpret_cast<const __m128i*>(text + 9)));
  const __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('0' - 1)),
                                      _mm_cmplt_epi8(v, _mm_set1_epi8('9' + 1)));
  const __m128i folded = _mm_or_si128(v, _mm_set1_epi8(0x20));  // 'A'..'F' to 'a'..'f'
  const __m128i letter = _mm_and_si128(_mm_cmpgt_epi8(folded, _mm_set1_epi8('a' - 1)),
                                       _mm_cmplt_epi8(folded, _mm_set1_epi8('f' + 1)));
  if (_mm_movemask_epi8(_mm_or_si128(digit, letter)) != 0xFFFF) return false;
  // Each digit's value (its low four bits, plus 9 for a letter), then each pair of digits joined
  // into a byte (the first the higher), the bytes of both cells packed into one word.
  const __m128i nibbles =
      _mm_add_epi8(_mm_and_si128(v, _mm_set1_epi8(0x0F)), _mm_and_si128(letter, _mm_set1_epi8(9)));
  const __m128i bytes =
      _mm_or_si128(_mm_slli_epi16(_mm_and_si128(nibbles, _mm_set1_epi16(0x00FF)), 4),
                   _mm_srli_epi16(nibbles, 8));
  const auto packed = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_packus_epi16(bytes, bytes)));
  // The highest byte of each cell came first.
  first = __builtin_bswap32(static_cast<uint32_t>(packed));
  second = __builtin_bswap32(static_cast<uint32_t>(packed >> 32));
  return true;
#else
  const std::optional<uint32_t> a = HexCell<8>(text);
  const std::optional<uint32_t> b = HexCell<8>(text + 9);
  if (!a || !b) return false;
  first = *a;
  second = *b;
  return true;
#endif
}

}  // namespace quillmere
