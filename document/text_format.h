// printf-style formatting into a std::string, for the texts every module builds from numbers.
#pragma once

#include <string>

namespace quillmere {

// The text printf would print for format and its arguments, of any length; an empty text when the
// format cannot be applied.
[[gnu::format(printf, 1, 2)]] std::string Format(const char* format, ...);

}  // namespace quillmere
