// The strict reading of numbers given on the command line.
#include "catalogue/whole_number.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

namespace quillmere {
namespace {

struct WholeCase {
  std::string_view text;
  uint32_t max;
  WholeNumberRefusal refusal;
  uint32_t value;  // when accepted
};

void PrintTo(const WholeCase& c, std::ostream* os) { *os << '"' << c.text << "\" up to " << c.max; }

class ReadWholeNumberTest : public testing::TestWithParam<WholeCase> {};

TEST_P(ReadWholeNumberTest, AcceptsOnlyWholeNumbersThatFit) {
  const WholeNumber number = ReadWholeNumber(GetParam().text, GetParam().max);
  EXPECT_EQ(number.refusal, GetParam().refusal);
  EXPECT_EQ(static_cast<bool>(number), GetParam().refusal == WholeNumberRefusal::kNone);
  if (number) {
    EXPECT_EQ(number.value, GetParam().value);
  }
}

constexpr uint32_t kAll = kLargestFieldValue;
constexpr auto kOk = WholeNumberRefusal::kNone;
constexpr auto kNotWhole = WholeNumberRefusal::kNotWhole;
constexpr auto kTooLarge = WholeNumberRefusal::kTooLarge;

constexpr WholeCase kWholeCases[] = {
    // Decimal, leading zeros still decimal (no octal).
    {"0", kAll, kOk, 0},
    {"12", kAll, kOk, 12},
    {"010", kAll, kOk, 10},
    {"000000000000000000000000000007", kAll, kOk, 7},
    {"4294967295", kAll, kOk, 0xFFFFFFFF},
    // Hexadecimal after a lower-case 0x, digits of either case.
    {"0x10", kAll, kOk, 16},
    {"0x1f", kAll, kOk, 31},
    {"0xABCDEF", kAll, kOk, 0xABCDEF},
    {"0xFFFFFFFF", kAll, kOk, 0xFFFFFFFF},
    {"0x00000000000000000001", kAll, kOk, 1},
    // What the lenient field rules would read as some number.
    {"", kAll, kNotWhole, 0},
    {"1e3", kAll, kNotWhole, 0},
    {"12abc", kAll, kNotWhole, 0},
    {"1.5", kAll, kNotWhole, 0},
    {"1,000", kAll, kNotWhole, 0},
    {"+5", kAll, kNotWhole, 0},
    {"-1", kAll, kNotWhole, 0},
    {"-0", kAll, kNotWhole, 0},
    {" 5", kAll, kNotWhole, 0},
    {"5 ", kAll, kNotWhole, 0},
    {"\t5", kAll, kNotWhole, 0},
    {"0x", kAll, kNotWhole, 0},
    {"0X10", kAll, kNotWhole, 0},
    {"0x1g", kAll, kNotWhole, 0},
    {"0x-1", kAll, kNotWhole, 0},
    {"x10", kAll, kNotWhole, 0},
    {"10x", kAll, kNotWhole, 0},
    {"１２", kAll, kNotWhole, 0},
    {"ff", kAll, kNotWhole, 0},
    // Beyond the field, however long; a character that is no digit after it still says so.
    {"4294967296", kAll, kTooLarge, 0},
    {"99999999999999999999999999999999", kAll, kTooLarge, 0},
    {"0x100000000", kAll, kTooLarge, 0},
    {"0xFFFFFFFFFFFFFFFFFFFF", kAll, kTooLarge, 0},
    {"99999999999999999999x", kAll, kNotWhole, 0},
    // A narrower field.
    {"32767", 32767, kOk, 32767},
    {"32768", 32767, kTooLarge, 0},
    {"0x7FFF", 32767, kOk, 32767},
    {"0x8000", 32767, kTooLarge, 0},
    {"0", 0, kOk, 0},
    {"1", 0, kTooLarge, 0},
};

INSTANTIATE_TEST_SUITE_P(Table, ReadWholeNumberTest, testing::ValuesIn(kWholeCases));

}  // namespace
}  // namespace quillmere
