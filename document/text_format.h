// printf-style formatting into a std::string, for the texts every module builds from numbers.
#pragma once

#include <string>
#include <string_view>

namespace quillmere {

// The text printf would print for format and its arguments, of any length; an empty text when the
// format cannot be applied.
[[gnu::format(printf, 1, 2)]] std::string Format(const char* format, ...);

// 8-bit text in UTF-8, each byte widened to the character of the same code (0x80 to 0xFF become
// U+0080 to U+00FF); every byte is kept, zero bytes too.
std::string WidenToUtf8(std::string_view bytes);

}  // namespace quillmere
