// The stage's JSON form read as it streams past: whatever the size of the reader's buffer and of
// the pieces the source hands out (a token cut at the buffer's edge, a byte-order mark or an escape
// split between reads), a document reads as it reads whole; and every fault of a text as JSON is
// named as RapidJSON's reader names it, at the same byte.
#include "document/file_io.h"
#include "document/stage_writer.h"
#include "document/text_format.h"
#include "exchange/stage_json.h"
#include "support/json_reference.h"
#include "support/stage_builder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere {
namespace {

Result<Stage> ReadThrough(std::string_view text, std::size_t buffer, std::size_t piece) {
  MemorySource source(text, piece);
  return ReadStageJson(source, buffer);
}

// A syntax fault, as the stage reader words it.
bool IsJsonFault(const std::string& error) {
  return error.starts_with("not a JSON document: ") || error.starts_with("the document: nested");
}

// Each text's first fault as JSON is the reference's, whatever else is wrong with it as a stage,
// read whole and through a buffer smaller than its tokens; a well-formed text is refused only for
// what it holds.
void ExpectFaultsAsTheReference(const std::string& text) {
  const std::optional<std::string> reference = fixture::ReferenceJsonFault(text);
  const Result<Stage> whole = ReadStageJson(text);
  const Result<Stage> pieces = ReadThrough(text, 16, 3);
  EXPECT_EQ(pieces.message(), whole.message()) << text;
  if (reference) {
    EXPECT_EQ(whole.message(), *reference) << text;
  } else {
    EXPECT_FALSE(IsJsonFault(whole.message())) << whole.message() << "\n" << text;
  }
}

TEST(JsonStreamReader, NamesEveryFaultOfTheGrammarAsTheReference) {
  const std::vector<std::string> texts = {
      "",
      " ",
      "\t\r\n",
      "{",
      "}",
      "[",
      "]",
      "{]",
      "[}",
      "{\"a\" 1}",
      "{\"a\": 1,}",
      "{\"a\": 1 \"b\": 2}",
      "[1 2]",
      "[1,]",
      "[,1]",
      "{,}",
      "{1: 2}",
      "nul",
      "nulL",
      "tru",
      "true ",
      "falsy",
      "-",
      "-a",
      "01",
      "1.",
      "1.e3",
      "1e",
      "1e+",
      "1E-",
      "-0",
      "4294967295",
      "4294967296",
      "-2147483649",
      "18446744073709551616",
      "1" + std::string(400, '0'),
      "1e309",
      "0.12345678901234567890e325",
      "0.12345678901234567890e326",
      "0.0000000000000000000000001e330",
      "0.0000000000000000000000001e335",
      "123456789012345678901234567890.5e280",
      "123456789012345678901234567890.5e279",
      "-1e-2147483649",
      "0.000001e400",
      "1" + std::string(320, '0') + ".5",
      "\"abc",
      "\"abc ",
      "\"a\\",
      "\"a\\x\"",
      "\"a\\u12\"",
      "\"a\\u12g4\"",
      "\"\\ud800\"",
      "\"\\ud800\\u0041\"",
      "\"\\ud800\\udc00\"",
      "\"\\udc00\"",
      "\"a\tb\"",
      "\"a\nb\"",
      "\"ab\n",
      "\"ab\t",
      "{\"a\": tru\n",
      "{\"a\": 1.\t",
      "[1]x",
      "[1] [2]",
      "f ",
      "\xEF\xBB\xBF",
      "\xEF\xBB\xBF ",
      "\xEF\xBB",
      "\xEF\xBB\xBF\xEF\xBB\xBF{}",
      "{\"a\": \"\x01\"}",
      std::string("[1,\0]", 5),
      std::string(32, '[') + std::string(32, ']'),
      std::string(33, '['),
      std::string(33, '[') + "\n",
      std::string(31, '[') + "{\"a\": {}}" + std::string(31, ']'),
      std::string(31, '[') + "{\"a\": []}\t",
  };
  for (const std::string& text : texts) ExpectFaultsAsTheReference(text);
}

// Every byte of a small text replaced, doubled or dropped, and the text cut at every length.
TEST(JsonStreamReader, NamesTheFaultsOfEveryMutationAsTheReference) {
  const std::string base =
      "{\"a\": [1, -2.5e3, 0, \"x\\u00e9\\\"\\/\", true, false, null, {\"b\": {}}, []],\n"
      " \"c\": \"\\ud83d\\ude00 \\t\", \"d\": -0.0E+1}\n";
  // Each of these, a zero byte (the literal's end) among them.
  const std::string bytes = std::string("\"\\{}[],:0-.eE+ \nuntfx\t", 23) + "\xEF\x80";
  for (std::size_t at = 0; at <= base.size(); ++at) {
    ExpectFaultsAsTheReference(base.substr(0, at));
    if (at == base.size()) break;
    std::string dropped = base;
    dropped.erase(at, 1);
    ExpectFaultsAsTheReference(dropped);
    for (const char b : bytes) {
      std::string replaced = base;
      replaced[at] = b;
      ExpectFaultsAsTheReference(replaced);
      std::string inserted = base;
      inserted.insert(at, 1, b);
      ExpectFaultsAsTheReference(inserted);
    }
  }
}

// The rich stage's document read through buffers of 16 to 80 bytes and pieces of 1 to 7 bytes, so
// every token of it is cut at an edge somewhere: the same stage each time.
TEST(JsonStreamReader, ReadsAlikeThroughEveryBufferAndPieceSize) {
  Stage rich = fixture::MakeRichStage();
  rich.bgm_name = "\x01\xE9\"name\\";
  const std::string json = "\xEF\xBB\xBF" + StageToJson(rich);
  const std::vector<uint8_t> file = *WriteStage(rich);
  for (std::size_t buffer = 16; buffer <= 80; ++buffer) {
    for (const std::size_t piece : {1, 2, 7, 0}) {
      const Result<Stage> read = ReadThrough(json, buffer, piece);
      ASSERT_TRUE(read) << read.message() << " buffer " << buffer << " piece " << piece;
      EXPECT_EQ(*WriteStage(*read), file) << "buffer " << buffer << " piece " << piece;
    }
  }
}

// A fault of the document, and where in the text it stands.
struct CutCase {
  const char* name;
  const char* from;  // the text of the rich stage's document replaced
  const char* to;
  const char* error;  // the refusal, %zu for the byte where to begins if it holds one
};

// The case by its name in test output, instead of its bytes.
void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

const CutCase kCutCases[] = {
    {"UnknownKey", "\"x8\":", "\"x8_too_long_a_name\":",
     "bosses[0].x8_too_long_a_name: not a field of this form"},
    {"EscapedKey",
     "\"x8\":", "\"\\u0078\\u0038\": 1, \"x8\":", "bosses[0].x8: given more than once"},
    {"NumberTooLarge", "\"con\": ", "\"con\": 42949672950",
     "header.con: expected a whole number from 0 to 4294967295"},
    {"NumberCutShort", "\"con\": ", "\"con\": 1.e",
     "not a JSON document: Miss fraction part in "
     "number. (at byte %zu)"},
    {"BadEscape", "\"quillmere-stage\"", "\"quillmere-st\\age\"",
     "not a JSON document: Invalid escape character in string. (at byte %zu)"},
    {"BadUnicodeEscape", "\"quillmere-stage\"", "\"quillmere-\\u00zzstage\"",
     "not a JSON document: Incorrect hex digit after \\u escape in string. (at byte %zu)"},
    {"BadCell", "0a010203", "0a01x203", "map.cells[0]: cell 1 is not 8 hexadecimal digits"},
    {"EscapedCell", "0a010203", "0a\\u0030\\u00310203", ""},
    {"BlankInARow", "0a010203 ", "0a010203  ", "map.cells[0]: expected a text of 5 cells"},
    {"ControlByte", "\"quillmere-stage\"", "\"quillmere-\x1fstage\"",
     "not a JSON document: an unescaped control character 0x1F (at byte %zu)"},
    {"Literal", "null", "nulx", "not a JSON document: Invalid value. (at byte %zu)"},
    {"NameText", "\"text\": \"", "\"text\": \"\xC3(",
     "bgm_name.text: not UTF-8 at byte 0 of the text: the character begun by 0xC3 is cut short"},
    {"NameBytes", "\"bytes\": \"", "\"bytes\": \"4g",
     "bgm_name.bytes: byte 0 is not two "
     "hexadecimal digits"},
};

class JsonCutAtEveryEdge : public ::testing::TestWithParam<CutCase> {};

// Each fault read with the buffer's edge at every byte around it: the same refusal as read whole,
// naming the same field or byte.
TEST_P(JsonCutAtEveryEdge, IsRefusedAsWhole) {
  Stage rich = fixture::MakeRichStage();
  (*rich.map_cells)[1] = 0x0A010203;
  rich.bgm_name = "name";
  std::string json = StageToJson(rich);
  const CutCase& c = GetParam();
  const std::size_t at = json.find(c.from);
  ASSERT_NE(at, std::string::npos) << c.from;
  json.replace(at, std::strlen(c.from), c.to);
  std::string expected = c.error;
  if (expected.find("%zu") != std::string::npos) {
    // The byte the fault is named at: where the replaced text first differs from the original.
    std::size_t differs = 0;
    while (c.from[differs] == c.to[differs]) ++differs;
    const std::optional<std::string> reference = fixture::ReferenceJsonFault(json);
    ASSERT_TRUE(reference);
    expected = *reference;
    EXPECT_TRUE(expected.starts_with(std::string(c.error).substr(0, 30))) << expected;
  }
  const Result<Stage> whole = ReadStageJson(json);
  if (expected.empty()) {
    ASSERT_TRUE(whole) << whole.message();
  } else {
    EXPECT_TRUE(whole.message().starts_with(expected)) << whole.message();
  }
  // Buffers whose edge falls on every byte from a little before the fault to a little after it.
  for (std::size_t buffer = 16; buffer <= 48; ++buffer) {
    for (const std::size_t piece : {1, 5}) {
      MemorySource source(json, piece);
      const Result<Stage> read = ReadStageJson(source, buffer);
      EXPECT_EQ(read.message(), whole.message()) << "buffer " << buffer << " piece " << piece;
      EXPECT_EQ(read.has_value(), whole.has_value());
    }
  }
  // And the edge at the fault itself, for a large buffer: the text before it fills the buffer
  // exactly.
  for (std::size_t edge = at > 8 ? at - 8 : 16; edge <= at + 24; ++edge) {
    MemorySource source(json, edge);
    const Result<Stage> read = ReadStageJson(source, std::max<std::size_t>(edge, 16));
    EXPECT_EQ(read.message(), whole.message()) << "edge " << edge;
  }
}

INSTANTIATE_TEST_SUITE_P(All, JsonCutAtEveryEdge, ::testing::ValuesIn(kCutCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A failed read of the source is its refusal, before anything the text holds.
TEST(JsonStreamReader, AFailedReadIsRefusedWithItsCause) {
  class FailingSource : public FileSource {
   public:
    explicit FailingSource(std::string_view text) : text_(text) {}
    std::optional<std::size_t> Read(std::span<char> buffer) override {
      if (text_.empty()) return std::nullopt;
      const std::size_t n = std::min(buffer.size(), text_.size());
      std::copy_n(text_.data(), n, buffer.data());
      text_.remove_prefix(n);
      return n;
    }
    Error ReadError() const override {
      return OnFile(Error{.kind = ErrorKind::kSystem, .error_number = EIO}, FileAction::kRead,
                    "doc.json");
    }

   private:
    std::string_view text_;
  };
  for (const std::string& text :
       {StageToJson(fixture::MakeRichStage()), std::string("{\"format\": 1, "),
        std::string("[1, 2, ") + std::string(100, ' ') + "\x01"}) {
    FailingSource source(text);
    const Result<Stage> read = ReadStageJson(source, 32);
    EXPECT_FALSE(read);
    EXPECT_EQ(read.message(), "Cannot read doc.json: Input/output error");
  }
}

}  // namespace
}  // namespace quillmere
