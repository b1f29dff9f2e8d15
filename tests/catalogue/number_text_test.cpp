// The number-reading rules of the text fields.
#include "catalogue/number_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace quillmere {
namespace {

// Checks, table by table, how typed texts become 32-bit values. ReadDecimal reads a leading
// decimal number and gives 0 where there is none; CutAtHyphen and CutAtBlank shorten a text before
// it is read. ReadInspectorWord and ParseFieldText also read hexadecimal after "0x" and give no
// value when a "0x" cannot be read, and ParseFieldText cuts at the first blank beforehand. The
// closing test feeds shown forms of a value back through both.
struct DecimalCase {
  std::string_view text;
  uint32_t value;
};

void PrintTo(const DecimalCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class ReadDecimalTest : public testing::TestWithParam<DecimalCase> {};

TEST_P(ReadDecimalTest, KeepsTheLow32BitsOfTheValue) {
  EXPECT_EQ(ReadDecimal(GetParam().text), GetParam().value);
}

// Values wrap modulo 2^32 instead of stopping at a limit: 4294967301 is 2^32 + 5 and gives 5, and
// -4294967295 gives 1. The two longest numbers add up to 2^32, as a number and its negative must.
// The literal after 0xA0 is split because the hex escape would otherwise take in the digit 5.
constexpr DecimalCase kDecimalCases[] = {
    {"", 0},
    {"0", 0},
    {"31", 31},
    {"  42", 42},
    {"\t\n\v\f\r7", 7},
    {"+5", 5},
    {"-1", 0xFFFFFFFF},
    {"-5", 0xFFFFFFFB},
    {"12abc", 12},
    {"1 2", 1},
    {"abc", 0},
    {"-", 0},
    {"+", 0},
    {" - 5", 0},  // no digit directly after the sign
    {"--5", 0},
    {"+-5", 0},
    {"0x1F", 0},
    {"0X1F", 0},
    {"無", 0},
    {"\xA0"
     "5",
     0},  // a byte above 0x7F is not white space
    {"300", 300},
    {"1000", 1000},
    {"1001", 1001},
    {"5000", 5000},
    {"2147483647", 0x7FFFFFFF},
    {"2147483648", 0x80000000},
    {"-2147483648", 0x80000000},
    {"4294967295", 0xFFFFFFFF},
    {"4294967296", 0},
    {"4294967301", 5},
    {"-4294967295", 1},
    {"0000000000000000000000000031", 31},
    {"99999999999999999999999", 4135583743u},
    {"-99999999999999999999999", 159383553u},
};

INSTANTIATE_TEST_SUITE_P(Texts, ReadDecimalTest, testing::ValuesIn(kDecimalCases));

TEST(ReadDecimalTest, StopsAtAnEmbeddedNul) {
  // The length 3 keeps the NUL and the 6 in the view; without it the view would end before the NUL
  // and the test would prove nothing. The literal is split so that the 6 does not become part of
  // the octal escape.
  EXPECT_EQ(ReadDecimal(std::string_view("5\0"
                                         "6",
                                         3)),
            5u);
}

TEST(ReadDecimalTest, ReadsSignedTextsBackAsTheSameBits) {
  for (uint32_t bits : {0u, 1u, 0x7Fu, 0x80u, 0xFFu, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu}) {
    // Each bit pattern is written as a signed and as an unsigned number, and both must give the
    // same bits: 0xFFFFFFFE is "-2" and "4294967294".
    EXPECT_EQ(ReadDecimal(std::to_string(static_cast<int32_t>(bits))), bits);
    EXPECT_EQ(ReadDecimal(std::to_string(bits)), bits);
  }
  // The low bits of a field: a shape typed as 300 is 44, a slide speed typed as -5 is 0xFB.
  EXPECT_EQ(ReadDecimal("300") & 0xFF, 44u);
  EXPECT_EQ(ReadDecimal("-5") & 0xFF, 0xFBu);
}

struct CutCase {
  std::string_view text;
  std::string_view hyphen_cut;
  std::string_view blank_cut;
};

// The mark itself is dropped, and a text without it stays whole. Cutting at the hyphen leaves the
// blank in "26 ", which does not matter to a reader that stops after the digits, but it empties
// "-5", so a signed field cannot be cut that way.
TEST(CutTest, CutsBeforeTheFirstMark) {
  constexpr CutCase kCases[] = {
      {"", "", ""},
      {"5", "5", "5"},
      {"26 - [平台]", "26 ", "26"},
      {"-5", "", "-5"},
      {" 0", " 0", ""},
      {"1-2-3", "1", "1-2-3"},
      {"3 - [较小]", "3 ", "3"},
      {"a\tb", "a\tb", "a\tb"},  // only U+0020 is a blank
      {"無", "無", "無"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(CutAtHyphen(c.text), c.hyphen_cut) << c.text;
    EXPECT_EQ(CutAtBlank(c.text), c.blank_cut) << c.text;
  }
}

// An empty optional means that the text is refused, which is not the same as the 0 read from a
// text without a number. Both tables below use this type.
struct WordCase {
  std::string_view text;
  std::optional<uint32_t> value;
};

void PrintTo(const WordCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class ReadInspectorWordTest : public testing::TestWithParam<WordCase> {};

TEST_P(ReadInspectorWordTest, ReadsHexAfter0xElseDecimal) {
  EXPECT_EQ(ReadInspectorWord(GetParam().text), GetParam().value);
}

// A "0x" must stand at the very start and have a hex digit directly after it, or there is no
// value. Reading stops at the first character that is no hex digit, so "0x1F 0x2" gives 0x1F.
constexpr WordCase kWordCases[] = {
    {"0x1F", 0x1F},
    {"0x1f", 0x1F},
    {"31", 31},
    {"ab", 0},
    {"0X1F", 0},  // no "0x": the decimal 0
    {"", 0},
    {"-1", 0xFFFFFFFF},
    {"4294967295", 0xFFFFFFFF},
    {"0x0000001F", 0x1F},
    {"0xFFFFFFFF", 0xFFFFFFFF},
    {"0xffff00ff", 0xFFFF00FF},
    {"0x1A02F8FE", 0x1A02F8FE},
    {"0x1Fzz", 0x1F},
    {"0x1F 0x2", 0x1F},
    {"0x123456789", 0x23456789},  // an over-long run keeps its low 32 bits
    {"0x", std::nullopt},
    {"0xg", std::nullopt},
    {"0x 1F", std::nullopt},
    {" 0x1F", std::nullopt},
    {"10x5", std::nullopt},
    {"a0x1", std::nullopt},
    {"00x1", std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Texts, ReadInspectorWordTest, testing::ValuesIn(kWordCases));

class ParseFieldTextTest : public testing::TestWithParam<WordCase> {};

TEST_P(ParseFieldTextTest, CutsAtTheBlankThenReadsHexOrDecimal) {
  EXPECT_EQ(ParseFieldText(GetParam().text), GetParam().value);
}

// The cut comes first, which decides some rows: "x 0x1" becomes "x" and reads as 0, though uncut
// it would hold a misplaced "0x".
constexpr WordCase kFieldCases[] = {
    {"3 - [较小]", 3},
    {"5 - [略大]", 5},
    {"0 - []", 0},
    {"12 - [糖]", 12},
    {"0x1f", 31},
    {"0x1F", 31},
    {"25", 25},
    {"0X1F", 0},
    {"12abc", 12},
    {"0xffffffff", 0xFFFFFFFF},
    {"0xFFFFFFFF", 0xFFFFFFFF},
    {"0x80000000", 0x80000000},
    {"4294967295", 0xFFFFFFFF},
    {"2147483648", 0x80000000},
    {"-1", 0xFFFFFFFF},
    {"", 0},
    {" 7", 0},  // the text before the first blank is empty
    {"\t7", 7},
    {"x 0x1", 0},
    {"0x1f - [x]", 31},
    {"10x5", std::nullopt},
    {"0x", std::nullopt},
    {"0x - [x]", std::nullopt},
    {"0xz", std::nullopt},
    {"-0x1", std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Texts, ParseFieldTextTest, testing::ValuesIn(kFieldCases));

TEST(ParseFieldTextTest, ReadsEveryShownFormBack) {
  for (uint32_t value : {0u, 1u, 31u, 0x7FFFFFFFu, 0x80000000u, 0xDEADBEEFu, 0xFFFFFFFFu}) {
    // "0x", eight digits and the closing NUL need 11 bytes, so 16 are enough for any 32-bit value.
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08X", value);
    EXPECT_EQ(ParseFieldText(hex), value) << hex;
    EXPECT_EQ(ReadInspectorWord(hex), value) << hex;
    EXPECT_EQ(ParseFieldText(std::to_string(value)), value);
    EXPECT_EQ(ParseFieldText(std::to_string(value) + " - [name]"), value);
    EXPECT_EQ(ReadInspectorWord(std::to_string(static_cast<int32_t>(value))), value);
  }
}

}  // namespace
}  // namespace quillmere
