// The rules by which every text field reads a number. Values are read into a wide integer and keep
// the low bits of the field's width, so every value shown with "%u", "%d" or "0x%08X" reads back as
// the same bits. None of these functions fails on any input or allocates.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quillmere {

// The decimal rule: leading white space (space, \t, \n, \v, \f, \r) skipped, an optional '+' or
// '-', then decimal digits up to the first other character; no digits gives 0. The result is the
// exact value modulo 2^32, a minus sign negating it modulo 2^32: "-1" and "4294967295" give
// 0xFFFFFFFF, "2147483648" gives 0x80000000, and digit strings of any length are read without
// overflow.
uint32_t ReadDecimal(std::string_view text);

// The part of a label before its first hyphen-minus (the cell inspector's codes), or the whole
// text.
std::string_view CutAtHyphen(std::string_view text);
// The part of a label before its first blank U+0020 (the object editor's fields), or the whole
// text.
std::string_view CutAtBlank(std::string_view text);

// The cell inspector's SubMap words. A text without "0x" is read with the decimal rule. A text that
// contains "0x" must begin with "0x" followed directly by at least one hexadecimal digit (either
// case); the digits up to the first other character give the value, a run longer than eight digits
// keeping its low 32 bits. Otherwise std::nullopt: the pattern matched nothing and the caller keeps
// the old value. "0X1F" contains no "0x" and reads as the decimal 0.
std::optional<uint32_t> ReadInspectorWord(std::string_view text);

// The object editor's ParseFieldText: the text is cut before its first blank ("3 - [较小]" reads as
// "3"); what remains is read like a SubMap word: a lower-case "0x" at its start followed by
// hexadecimal digits of either case, or the decimal rule when it holds no "0x". std::nullopt when
// "0x" stands elsewhere than at the start ("10x5") or no hexadecimal digit follows it: the caller
// keeps the old value.
std::optional<uint32_t> ParseFieldText(std::string_view text);

}  // namespace quillmere
