// The rules by which every text field reads a number. Values are read into a wide integer and keep the
// low bits of the field's width, so every value shown with "%u", "%d" or "0x%08X" reads back as the
// same bits.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quillmere {

// The decimal rule: leading white space skipped, an optional sign, decimal digits up to the first
// other character; no digits gives 0. The result keeps the low 32 bits ("-1" gives 0xFFFFFFFF).
uint32_t ReadDecimal(std::string_view text);

// The part of a label before its first hyphen-minus (the cell inspector's codes), or the whole text.
std::string_view CutAtHyphen(std::string_view text);
// The part of a label before its first blank (the object editor's fields), or the whole text.
std::string_view CutAtBlank(std::string_view text);

// The cell inspector's SubMap words: "0x%X" when the text contains "0x", else the decimal rule.
// std::nullopt when the text contains "0x" but does not begin with "0x" and a hexadecimal digit:
// the caller keeps the old value.
std::optional<uint32_t> ReadInspectorWord(std::string_view text);

// The object editor's ParseFieldText: cut at the first blank, then "0x%x" when "0x" is in what
// remains, else the decimal rule. std::nullopt when "0x" stands elsewhere than at the start or no
// hexadecimal digit follows it: the caller keeps the old value.
std::optional<uint32_t> ParseFieldText(std::string_view text);

}  // namespace quillmere
