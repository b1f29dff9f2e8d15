// The stage's JSON form read whatever its layout (the keys and numbers as this program writes
// them are taken at once, any other layout step by step), and its numbers read as RapidJSON's
// document reads them, at every length.
#include "document/text_format.h"
#include "exchange/stage_json.h"
#include "support/stage_builder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <string>
#include <vector>

namespace quillmere {
namespace {

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
  return text;
}

template <typename Writer>
std::string Rewritten(const std::string& json, const std::function<void(Writer&)>& setup) {
  rapidjson::Document doc;
  doc.Parse(json.data(), json.size());
  rapidjson::StringBuffer text;
  Writer writer(text);
  setup(writer);
  doc.Accept(writer);
  return text.GetString();
}

struct LayoutCase {
  const char* name;
  std::function<std::string(const std::string&)> layout;
};

using Pretty = rapidjson::PrettyWriter<rapidjson::StringBuffer>;
using Compact = rapidjson::Writer<rapidjson::StringBuffer>;

const LayoutCase kLayouts[] = {
    {"AsWritten", [](const std::string& json) { return json; }},
    {"OneLine", [](const std::string& json) { return Rewritten<Compact>(json, [](Compact&) {}); }},
    {"FourBlanks",
     [](const std::string& json) {
       return Rewritten<Pretty>(json, [](Pretty& w) { w.SetIndent(' ', 4); });
     }},
    {"OneBlank",
     [](const std::string& json) {
       return Rewritten<Pretty>(json, [](Pretty& w) { w.SetIndent(' ', 1); });
     }},
    {"Tabs",
     [](const std::string& json) {
       return Rewritten<Pretty>(json, [](Pretty& w) { w.SetIndent('\t', 1); });
     }},
    {"CarriageReturns", [](const std::string& json) { return ReplaceAll(json, "\n", "\r\n"); }},
    {"BlankBeforeColon", [](const std::string& json) { return ReplaceAll(json, "\": ", "\" : "); }},
    {"NoBlankAfterColon", [](const std::string& json) { return ReplaceAll(json, "\": ", "\":"); }},
    {"TwoBlanksAfterColon",
     [](const std::string& json) { return ReplaceAll(json, "\": ", "\":  "); }},
    {"BlankBeforeComma", [](const std::string& json) { return ReplaceAll(json, ",\n", " ,\n"); }},
    {"LineBreakAfterComma",
     [](const std::string& json) { return ReplaceAll(json, ",\n", ",\n\n"); }},
    {"BlankAtLineEnd", [](const std::string& json) { return ReplaceAll(json, "\n", " \n"); }},
    {"EscapedKeys",
     [](const std::string& json) { return ReplaceAll(json, "\"x4\":", "\"\\u0078\\u0034\":"); }},
};

class JsonLayouts : public ::testing::TestWithParam<LayoutCase> {};

// Through a buffer of 16 bytes too, so the keys are cut at its edge.
TEST_P(JsonLayouts, ReadAsTheSameStage) {
  const Stage stage = fixture::MakeRichStage();
  const std::string json = GetParam().layout(StageToJson(stage));
  for (const std::size_t buffer : {std::size_t{1} << 20, std::size_t{16}, std::size_t{37}}) {
    MemorySource source(json, buffer == 16 ? 5 : 0);
    const Result<Stage> back = ReadStageJson(source, buffer);
    ASSERT_TRUE(back) << back.message();
    EXPECT_EQ(fixture::FirstDifference(*back, stage), "") << buffer;
  }
}

INSTANTIATE_TEST_SUITE_P(All, JsonLayouts, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

// An unsigned and a signed field given every length of number, with the neighbours of each
// limit: taken where RapidJSON's document takes it as a number of the field's kind, refused with
// the field's range where not.
TEST(JsonNumbers, EveryLengthReadsAsTheReference) {
  std::vector<std::string> numbers = {
      "0",          "-0",         "1",          "-1",          "4294967295",  "4294967296",
      "4294967294", "2147483647", "2147483648", "-2147483648", "-2147483649", "09",
      "00",         "1.0",        "1e2",        "42949672950", "99999999999", "10000000000"};
  std::string digits;
  for (int length = 1; length <= 12; ++length) {
    digits += static_cast<char>('0' + length % 10);
    for (const std::string& n :
         {digits, std::string(length, '9'), "1" + std::string(length - 1, '0')}) {
      numbers.push_back(n);
      numbers.push_back("-" + n);
    }
  }
  Stage stage = fixture::MakeRichStage();
  (*stage.foes)[0].behaviour_set = 12345;
  stage.header.con = 54321;
  const std::string json = StageToJson(stage);
  for (const std::string& number : numbers) {
    rapidjson::Document reference;
    reference.Parse(number.c_str());
    const bool is_number = !reference.HasParseError() && reference.IsNumber();
    {
      const std::string text = ReplaceAll(json, "\"con\": 54321", "\"con\": " + number);
      const Result<Stage> back = ReadStageJson(text);
      if (is_number && reference.IsUint()) {
        ASSERT_TRUE(back) << number << ": " << back.message();
        EXPECT_EQ(back->header.con, reference.GetUint()) << number;
      } else if (is_number) {
        EXPECT_EQ(back.message(), "header.con: expected a whole number from 0 to 4294967295")
            << number;
      } else {
        EXPECT_TRUE(back.message().starts_with("not a JSON document: ")) << number;
      }
    }
    {
      const std::string text =
          ReplaceAll(json, "\"behaviour_set\": 12345", "\"behaviour_set\": " + number);
      const Result<Stage> back = ReadStageJson(text);
      if (is_number && reference.IsInt()) {
        ASSERT_TRUE(back) << number << ": " << back.message();
        EXPECT_EQ((*back->foes)[0].behaviour_set, reference.GetInt()) << number;
      } else if (is_number) {
        EXPECT_EQ(back.message(),
                  "foes[0].behaviour_set: expected a whole number from -2147483648 to 2147483647")
            << number;
      } else {
        EXPECT_TRUE(back.message().starts_with("not a JSON document: ")) << number;
      }
    }
  }
}

// A grid row of five cells with each of its characters made wrong in turn (a digit that is no
// digit, a blank that is none): the row is refused for the cell of that character, as a digit or
// as the blank after it, whether the cells are read two at a time or alone.
TEST(JsonGridRows, EachWrongCharacterNamesItsCell) {
  Stage stage = fixture::MakeBlankStage(5, 2);
  for (uint32_t c = 0; c < 5; ++c) (*stage.map_cells)[5 + c] = 0x01234567u * (c + 1);
  const std::string json = StageToJson(stage);
  std::string row;
  for (uint32_t c = 0; c < 5; ++c) {
    row += Format("%08x", (*stage.map_cells)[5 + c]);
    if (c < 4) row += ' ';
  }
  const std::size_t at = json.find("\"" + row + "\"");
  ASSERT_NE(at, std::string::npos);
  ASSERT_TRUE(ReadStageJson(json));
  for (std::size_t place = 0; place < row.size(); ++place) {
    const uint32_t cell = static_cast<uint32_t>(place / 9);
    const bool blank = place % 9 == 8;
    for (const char wrong : {'x', blank ? '0' : ' ', blank ? '\t' : 'G'}) {
      std::string text = json;
      text[at + 1 + place] = wrong;
      const std::string expected =
          blank ? Format("map.cells[1]: cell %u is not followed by one blank", cell)
                : Format("map.cells[1]: cell %u is not 8 hexadecimal digits", cell);
      if (wrong == '\t') {
        EXPECT_TRUE(ReadStageJson(text).message().starts_with("not a JSON document: ")) << place;
        continue;
      }
      EXPECT_EQ(ReadStageJson(text).message(), expected) << place << " " << wrong;
      EXPECT_EQ(ReadStageJson(ReplaceAll(text, "A", "a")).message(), expected) << place;
    }
  }
}

}  // namespace
}  // namespace quillmere
