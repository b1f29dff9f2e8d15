// Reading numbers from the texts the user typed or picked. All arithmetic is on uint32_t, which
// wraps modulo 2^32, so a digit string of any length keeps exactly the low 32 bits of its value.
#include "catalogue/number_text.h"

namespace quillmere {

namespace {

// White space as the C library's isspace sees it in the "C" locale; the locale-dependent
// std::isspace is avoided on purpose (and it is undefined for negative char values).
constexpr bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

constexpr int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr std::string_view kHexMark = "0x";

// "0x" followed directly by at least one hexadecimal digit, read up to the first other character.
std::optional<uint32_t> ReadHexAfterMark(std::string_view text) {
  if (!text.starts_with(kHexMark)) return std::nullopt;
  text.remove_prefix(kHexMark.size());
  if (text.empty() || HexDigitValue(text.front()) < 0) return std::nullopt;
  uint32_t value = 0;
  for (char c : text) {
    const int digit = HexDigitValue(c);
    if (digit < 0) break;
    value = (value << 4) | static_cast<uint32_t>(digit);
  }
  return value;
}

std::string_view CutAt(std::string_view text, char mark) {
  const std::size_t at = text.find(mark);
  return at == std::string_view::npos ? text : text.substr(0, at);
}

}  // namespace

uint32_t ReadDecimal(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  uint32_t value = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    value = value * 10u + static_cast<uint32_t>(text[i] - '0');
  }
  return negative ? 0u - value : value;
}

std::string_view CutAtHyphen(std::string_view text) { return CutAt(text, '-'); }

std::string_view CutAtBlank(std::string_view text) { return CutAt(text, ' '); }

std::optional<uint32_t> ReadInspectorWord(std::string_view text) {
  if (text.find(kHexMark) == std::string_view::npos) return ReadDecimal(text);
  return ReadHexAfterMark(text);
}

std::optional<uint32_t> ParseFieldText(std::string_view text) {
  return ReadInspectorWord(CutAtBlank(text));
}

}  // namespace quillmere
