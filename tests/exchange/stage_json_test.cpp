// The stage's JSON form: lossless for every stage the reader accepts, readable field by field, and
// strict about every document it is given.
#include "exchange/stage_json.h"

#include "document/stage_reader.h"
#include "document/stage_writer.h"
#include "document/text_format.h"
#include "exchange/json_writer.h"
#include "support/stage_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <rapidjson/document.h>
#include <rapidjson/pointer.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <string>
#include <vector>

namespace quillmere {
namespace {

using fixture::AbsentMark;
using fixture::PartKind;
using fixture::StageLayout;

// Reads a document as build reads a pipe: a few bytes at a time, through a buffer of 16 bytes.
Result<Stage> ReadInPieces(std::string_view text) {
  MemorySource source(text, 7);
  return ReadStageJson(source, 16);
}

// Reads a file's stage, takes it through its JSON form and back, and checks that nothing changed:
// the same Stage, and the same bytes written.
void ExpectLossless(const std::vector<uint8_t>& file) {
  const LoadResult loaded = ReadStage(file);
  ASSERT_EQ(loaded.status(), LoadStatus::kLoaded) << loaded.error();
  const std::string json = StageToJson(*loaded.stage);
  const Result<Stage> back = ReadStageJson(json);
  ASSERT_TRUE(back) << back.message();
  EXPECT_EQ(fixture::FirstDifference(*back, *loaded.stage), "");
  EXPECT_TRUE(*back == *loaded.stage);
  EXPECT_EQ(WriteStage(*back), WriteStage(*loaded.stage));
  // The form is stable: the stage read back dumps to the same text.
  EXPECT_EQ(StageToJson(*back), json);
}

struct LosslessCase {
  const char* name;
  std::function<Stage()> stage;
  std::function<void(StageLayout&)> layout;
};

// The case by its name in test output, instead of its bytes.
void PrintTo(const LosslessCase& c, std::ostream* os) { *os << c.name; }

std::vector<fixture::PartId> Reversed(const Stage& stage) {
  const auto order = fixture::CanonicalOrder(stage);
  return {order.rbegin(), order.rend()};
}

const LosslessCase kLosslessCases[] = {
    {"RichCanonical", fixture::MakeRichStage, [](StageLayout&) {}},
    {"RichReversed", fixture::MakeRichStage,
     [](StageLayout& l) { l.order = Reversed(fixture::MakeRichStage()); }},
    {"GapsAndStaleFields", fixture::MakeRichStage,
     [](StageLayout& l) {
       for (const auto& part : fixture::CanonicalOrder(fixture::MakeRichStage()))
         l.gap_before[part] = 3;
       l.trailing_gap = 9;
       l.file_size = 0xFFFFFFFF;
       l.map_x4 = 0x12345678;
       l.obj2_item_offsets[3] = 0xFFFFFFFF;
     }},
    {"AbsentBanksByZero", fixture::MakeRichStage,
     [](StageLayout& l) { l.absent_marks = StageLayout::MakeMarks(AbsentMark::kZero); }},
    {"NameFirstUnaligned", fixture::MakeRichStage,
     [](StageLayout& l) {
       l.order = {{PartKind::kEpMap}, {PartKind::kBgmName}};
       l.align_bgm_name = false;
       l.bgm_name_trailer = 0;
     }},
    {"EmptyMap", [] { return fixture::MakeBlankStage(0, 0); }, [](StageLayout&) {}},
    {"MapOfNoColumns", [] { return fixture::MakeBlankStage(0, 7); }, [](StageLayout&) {}},
    {"OneCell", [] { return fixture::MakeBlankStage(1, 1); }, [](StageLayout&) {}},
    {"NameOfEveryByte",
     [] {
       Stage s = fixture::MakeRichStage();
       std::string name;
       for (int b = 0; b < 256; ++b) name.push_back(static_cast<char>(b));
       s.bgm_name = name;
       return s;
     },
     [](StageLayout&) {}},
    {"ExtremeWords",
     [] {
       Stage s = fixture::MakeRichStage();
       (*s.foes)[0].behaviour_set = INT32_MIN;
       (*s.foes)[1].group = INT32_MAX;
       (*s.foes)[2].kind = 0xFFFFFFFF;
       (*s.supplies)[0].variant = 0x80000000;
       (*s.spcobjs)[0].serial = -1;
       s.header.con = 0xFFFFFFFF;
       s.bgm_block.x48 = 0xFFFFFFFF;
       (*s.map_cells)[0] = 0xFFFFFFFF;
       (*s.epmap_cells)[1] = 0xFFFF;
       fixture::SetBank(s, 2, BankHeader{0xFFFF, 0xFFFF, 0, 0, 0, 0xFFFFFFFF, 1, 0},
                        {{0xFF, 0, 0xFF, 0x80}});
       fixture::SetObj2Group(s, 15, {0xFF, 0xFE, 0xFD}, 0xFFFFFFFF,
                             std::vector<Obj2Item>(255, Obj2Item{1, 2, 3, 4, 5, 0xFFFFFFFF}));
       return s;
     },
     [](StageLayout&) {}},
};

class JsonLossless : public ::testing::TestWithParam<LosslessCase> {};

TEST_P(JsonLossless, DumpThenReadGivesTheSameStageAndBytes) {
  StageLayout layout;
  GetParam().layout(layout);
  ExpectLossless(fixture::BuildStageFile(GetParam().stage(), layout));
}

INSTANTIATE_TEST_SUITE_P(All, JsonLossless, ::testing::ValuesIn(kLosslessCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StageJson, EveryTruncationIsEitherRefusedByTheReaderOrLossless) {
  const std::vector<uint8_t> bytes = fixture::BuildStageFile(fixture::MakeRichStage());
  for (std::size_t length = bytes.size() - 8; length <= bytes.size(); ++length) {
    const std::vector<uint8_t> cut = fixture::Truncated(bytes, length);
    if (ReadStage(cut).status() == LoadStatus::kLoaded) ExpectLossless(cut);
  }
}

// The document is exactly what RapidJSON's indenting writer writes for its values (two blanks an
// indent, each value on a line of its own), though records and grid rows are formatted straight
// into the output: read into RapidJSON's document and written again by that writer, it is the same
// text, for stages with every kind of value, names with bytes to escape among them.
TEST(StageJson, TheDocumentIsWhatTheIndentingWriterWrites) {
  Stage escapes = fixture::MakeRichStage();
  std::string name;
  for (int b = 0; b < 256; ++b) name.push_back(static_cast<char>(b));
  escapes.bgm_name = name;
  (*escapes.foes)[0].kind = 0xFFFFFFFF;  // a code without a catalogue name
  (*escapes.foes)[1].behaviour_set = INT32_MIN;
  for (const Stage& stage : {fixture::MakeRichStage(), escapes, fixture::MakeBlankStage(0, 0)}) {
    const std::string json = StageToJson(stage);
    rapidjson::Document doc;
    doc.Parse(json.data(), json.size());
    ASSERT_FALSE(doc.HasParseError());
    // Through the program's own output, whose writer escapes every byte below 0x20.
    std::string text;
    JsonOutput out(text);
    JsonPrettyWriter writer(out);
    writer.SetIndent(' ', 2);
    doc.Accept(writer);
    out.Put('\n');
    ASSERT_TRUE(out.Finish());
    EXPECT_EQ(text, json);
  }
}

TEST(StageJson, FieldsAreNamedAndCodesCarryTheirCatalogueName) {
  Stage s = fixture::MakeBlankStage(2, 1);
  s.foes = std::vector<FoeRecord>{FoeRecord{.kind = 2, .behaviour_set = -3}};
  s.bgm_name = std::string("A\xE9", 2);
  (*s.map_cells)[1] = 0x0A010203;
  const std::string json = StageToJson(s);
  rapidjson::Document doc;
  doc.Parse(json.c_str());
  ASSERT_FALSE(doc.HasParseError());
  EXPECT_STREQ(doc["format"].GetString(), "quillmere-stage");
  const rapidjson::Value& foe = doc["foes"][0];
  EXPECT_EQ(foe["kind"]["code"].GetUint(), 2u);
  EXPECT_STREQ(foe["kind"]["name"].GetString(), "瓦多迪");
  EXPECT_EQ(foe["behaviour_set"].GetInt(), -3);
  EXPECT_STREQ(doc["map"]["cells"][0].GetString(), "00000000 0a010203");
  EXPECT_STREQ(doc["epmap"]["cells"][0].GetString(), "ffff ffff");
  EXPECT_STREQ(doc["bgm_name"]["text"].GetString(), "A\u00E9");
  EXPECT_STREQ(doc["bgm_name"]["bytes"].GetString(), "41e9");
  EXPECT_TRUE(doc["section3"]["banks"][0].IsNull());
  EXPECT_TRUE(doc["obj2"]["groups"][0]["items"].IsNull());
  EXPECT_TRUE(doc["bosses"].IsArray());
  EXPECT_EQ(doc["bosses"].Size(), 0u);

  // Absent arrays stay absent.
  Stage absent = s;
  absent.bosses.reset();
  absent.bgm_name.reset();
  const Result<Stage> back = ReadStageJson(StageToJson(absent));
  ASSERT_TRUE(back) << back.message();
  EXPECT_FALSE(back->bosses);
  EXPECT_FALSE(back->bgm_name);
  EXPECT_TRUE(back->spcobjs);
}

// Writes value with the fields of every object in the reverse order.
void WriteReversed(const rapidjson::Value& value, rapidjson::Writer<rapidjson::StringBuffer>& w) {
  if (value.IsObject()) {
    w.StartObject();
    for (auto member = value.MemberEnd(); member != value.MemberBegin();) {
      --member;
      w.Key(member->name.GetString(), member->name.GetStringLength());
      WriteReversed(member->value, w);
    }
    w.EndObject();
  } else if (value.IsArray()) {
    w.StartArray();
    for (const rapidjson::Value& element : value.GetArray()) WriteReversed(element, w);
    w.EndArray();
  } else {
    value.Accept(w);
  }
}

// The fields of an object may come in any order: a document whose every object lists its fields
// the other way round (a grid's cells before its width and height, a name's bytes before its text,
// a bank's entries before their count, a code's name before the code) reads as the same stage, and
// the faults found once the size is known are named as in the usual order.
TEST(StageJson, FieldsInAnyOrderReadAlike) {
  Stage rich = fixture::MakeRichStage();
  rich.bgm_name = "name\xE9";
  const std::string json = StageToJson(rich);
  rapidjson::Document doc;
  doc.Parse(json.data(), json.size());
  ASSERT_FALSE(doc.HasParseError());
  rapidjson::StringBuffer text;
  rapidjson::Writer<rapidjson::StringBuffer> writer(text);
  WriteReversed(doc, writer);
  const std::string reversed(text.GetString(), text.GetSize());
  ASSERT_EQ(reversed.find("{\"supplies\""), 0u) << reversed.substr(0, 40);
  const Result<Stage> read = ReadStageJson(reversed);
  ASSERT_TRUE(read) << read.message();
  EXPECT_EQ(fixture::FirstDifference(*read, rich), "");
  // Read through a small buffer, with the grid's rows held until its size is read.
  MemorySource source(reversed, 5);
  const Result<Stage> pieces = ReadStageJson(source, 32);
  ASSERT_TRUE(pieces) << pieces.message();
  EXPECT_TRUE(*pieces == *read);

  // The map's rows checked once its width and height are read: the same refusals.
  struct Case {
    std::string from;      // the text found after the map's start
    std::size_t replaced;  // the bytes from there replaced by to
    std::string to;
    const char* error;
  };
  const Case cases[] = {
      {"\"height\":3", 10, "\"height\":4", "map.cells: expected 4 rows (the height), found 3"},
      {"\"width\":5", 9, "\"width\":6",
       "map.cells[0]: expected a text of 6 cells of 8 hexadecimal"},
      // The first digit of the first row.
      {"\"cells\":[\"", 11, "\"cells\":[\"x", "map.cells[0]: cell 0 is not 8 hexadecimal digits"},
      {"\"cells\":", 8, "\"x\":1,\"cells\":", "map.x: not a field of this form"},
  };
  const std::size_t map_at = reversed.find("\"map\":{\"cells\"");
  ASSERT_NE(map_at, std::string::npos);
  for (const Case& c : cases) {
    std::string changed = reversed;
    const std::size_t at = changed.find(c.from, map_at);
    ASSERT_NE(at, std::string::npos) << c.from;
    changed.replace(at, c.replaced, c.to);
    const Result<Stage> refused = ReadStageJson(changed);
    EXPECT_FALSE(refused);
    EXPECT_TRUE(refused.message().starts_with(c.error)) << refused.message();
  }
}

// Where a JSON text holds a raw byte below 0x20 other than the line breaks between its lines;
// std::string::npos when nowhere. A reader accepts no such byte.
std::size_t RawControlByte(std::string_view json) {
  for (std::size_t i = 0; i < json.size(); ++i) {
    if (static_cast<uint8_t>(json[i]) < 0x20 && json[i] != '\n') return i;
  }
  return std::string::npos;
}

// A 40-byte name of 'a's with byte b at offset at.
std::string NameWithByteAt(int b, std::size_t at) {
  std::string name(40, 'a');
  name[at] = static_cast<char>(b);
  return name;
}

// Every byte below 0x20 is written escaped wherever it stands in a long name: the document holds
// no raw control byte and reads back as the name.
TEST(StageJson, EveryControlByteOfANameIsEscapedAtEveryOffset) {
  Stage s = fixture::MakeBlankStage(1, 1);
  for (int b = 0; b < 0x20; ++b) {
    for (std::size_t at = 0; at < 40; ++at) {
      const std::string name = NameWithByteAt(b, at);
      s.bgm_name = name;
      const std::string json = StageToJson(s);
      ASSERT_EQ(RawControlByte(json), std::string::npos) << "byte " << b << " at " << at;
      rapidjson::Document doc;
      doc.Parse(json.data(), json.size());
      ASSERT_FALSE(doc.HasParseError()) << "byte " << b << " at " << at;
      const rapidjson::Value& text = doc["bgm_name"]["text"];
      EXPECT_EQ(std::string(text.GetString(), text.GetStringLength()), name);
      const Result<Stage> back = ReadStageJson(json);
      ASSERT_TRUE(back.has_value()) << back.message();
      EXPECT_EQ(back->bgm_name, name);
    }
  }
}

// A raw control byte in a document is refused wherever it stands, in every build alike, by the
// same message; tab, line feed and carriage return between values are blanks.
TEST(StageJson, ARawControlByteIsRefusedAtEveryOffset) {
  Stage s = fixture::MakeBlankStage(1, 1);
  s.bgm_name = std::string(40, 'a');
  const std::string json = StageToJson(s);
  const std::size_t name_at = json.find(std::string(40, 'a'));
  ASSERT_NE(name_at, std::string::npos);
  for (int b = 1; b < 0x20; ++b) {
    for (std::size_t at = 0; at < 40; ++at) {
      std::string text = json;
      text[name_at + at] = static_cast<char>(b);
      const Result<Stage> read = ReadStageJson(text);
      EXPECT_FALSE(read.has_value()) << "byte " << b << " at " << at;
      if (b == '\t' || b == '\n' || b == '\r') {
        // The parser's own refusal of a blank inside a string.
        EXPECT_TRUE(read.message().starts_with("not a JSON document: ")) << read.message();
      } else {
        EXPECT_EQ(read.message(),
                  Format("not a JSON document: an unescaped control character 0x%02X "
                         "(at byte %zu)",
                         b, name_at + at));
      }
    }
  }
  std::string blanks = json;
  std::replace(blanks.begin(), blanks.end(), ' ', '\t');
  blanks.insert(blanks.find("\"version\""), "\r\n\t");
  const Result<Stage> read = ReadStageJson(blanks);
  ASSERT_TRUE(read.has_value()) << read.message();
  EXPECT_EQ(read->bgm_name, std::string(40, 'a'));
}

// A dump of the rich stage changed at one place, and what reading it must say.
struct HostileCase {
  const char* name;
  const char* pointer;  // a JSON pointer into the dump
  const char* value;    // the JSON put there; nullptr removes the field
  const char* error;    // the start of the refusal
};

// The case by its name in test output, instead of its bytes.
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

const HostileCase kHostileCases[] = {
    {"TextForANumber", "/foes/0/x", "\"abc\"", "foes[0].x: expected a whole number from 0 to"},
    {"NegativeWord", "/foes/0/x", "-1", "foes[0].x: expected a whole number from 0 to 4294967295"},
    {"WordTooLarge", "/header/con", "4294967296", "header.con: expected a whole number"},
    {"Fraction", "/eps/1/y", "1.5", "eps[1].y: expected a whole number"},
    {"SignedTooLarge", "/foes/1/group", "2147483648",
     "foes[1].group: expected a whole number from -2147483648 to 2147483647"},
    {"UnknownField", "/supplies/0/colour", "1", "supplies[0].colour: not a field of this form"},
    {"MissingField", "/bosses/1/x1C", nullptr, "bosses[1].x1C: missing"},
    {"MissingArray", "/supplies", nullptr, "supplies: missing"},
    {"RecordsNotAnArray", "/spcobjs", "{}", "spcobjs: expected an array of records or null"},
    {"CodeWithoutCode", "/foes/0/kind", "{\"name\": \"x\"}", "foes[0].kind.code: missing"},
    {"TooFewRows", "/map/cells/2", nullptr, "map.cells: expected 3 rows (the height), found 2"},
    {"ShortRow", "/map/cells/1", "\"00000000\"", "map.cells[1]: expected a text of 5 cells"},
    {"BadHexDigit", "/submaps/2/cells/0", "\"00000000 0000000g 00000000 00000000 00000000\"",
     "submaps[2].cells[0]: cell 1 is not 8 hexadecimal digits"},
    {"TwoBlanks", "/epmap/cells/0", "\"ffff  fff ffff ffff ffff\"",
     "epmap.cells[0]: cell 1 is not 4 hexadecimal digits"},
    {"NullCellsOfAGrid", "/submaps/0/cells", "null",
     "submaps[0].cells: null stands only for a grid without cells"},
    {"HugeWidthOneShortRow", "/map/width", "4000000000",
     "map.cells[0]: expected a text of 4000000000 cells"},
    {"BankCountOff", "/section3/banks/0/count", "4",
     "section3.banks[0].count: 4 does not match the 3 entries the bank holds"},
    {"BankEntryByteTooLarge", "/section3/banks/10/entries/0/shape", "256",
     "section3.banks[10].entries[0].shape: expected a whole number from 0 to 255"},
    {"PresentBankAtZero", "/section3/banks/5/offset", "0",
     "section3.banks[5].offset: 0 marks an absent bank"},
    {"SixteenBanksOnly", "/section3/banks/16", "null",
     "section3.banks: expected an array of 16 entries"},
    {"GroupCountOff", "/obj2/groups/3/count", "2",
     "obj2.groups[3].count: 2 does not match the 1 items the group holds"},
    {"GroupHeadTooLong", "/obj2/groups/0/head", "\"01020304\"",
     "obj2.groups[0].head: expected 3 bytes as 6 hexadecimal digits"},
    {"NameTextAndBytesDiffer", "/bgm_name/text", "\"other\"",
     "bgm_name.text: differs from the bytes"},
    {"NameNotAByte", "/bgm_name", "{\"text\": \"\u3042\"}",
     "bgm_name.text: holds a character beyond U+00FF"},
    {"NameBytesOdd", "/bgm_name/bytes", "\"abc\"",
     "bgm_name.bytes: expected two hexadecimal digits per byte"},
    {"NotAStage", "/header/magic", "0", "header.magic: expected 1480739150 (\"XBIN\")"},
    {"OtherVersion", "/version", "2", "version: this program reads version 1"},
    {"OtherFormat", "/format", "\"something\"", "format: expected \"quillmere-stage\""},
};

class JsonHostile : public ::testing::TestWithParam<HostileCase> {};

TEST_P(JsonHostile, IsRefusedNamingTheField) {
  const Stage rich = fixture::MakeRichStage();
  rapidjson::Document doc;
  doc.Parse(StageToJson(rich).c_str());
  ASSERT_FALSE(doc.HasParseError());
  const rapidjson::Pointer pointer(GetParam().pointer);
  ASSERT_TRUE(pointer.IsValid());
  if (GetParam().value) {
    rapidjson::Document value(&doc.GetAllocator());
    value.Parse(GetParam().value);
    ASSERT_FALSE(value.HasParseError()) << GetParam().value;
    pointer.Set(doc, value);
  } else {
    ASSERT_TRUE(pointer.Erase(doc)) << GetParam().pointer;
  }
  rapidjson::StringBuffer text;
  rapidjson::Writer<rapidjson::StringBuffer> writer(text);
  doc.Accept(writer);
  const Result<Stage> result = ReadStageJson(std::string_view(text.GetString(), text.GetSize()));
  EXPECT_FALSE(result);
  EXPECT_TRUE(result.message().starts_with(GetParam().error)) << result.message();
}

INSTANTIATE_TEST_SUITE_P(All, JsonHostile, ::testing::ValuesIn(kHostileCases),
                         [](const auto& info) { return std::string(info.param.name); });

std::string Repeated(const std::string& text, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}

TEST(StageJson, MalformedDocumentsAreRefused) {
  const std::string good = StageToJson(fixture::MakeRichStage());
  std::string bad_format = good;
  bad_format.insert(bad_format.find("quillmere-stage") + 15, "\xFF");
  std::string duplicate = good;
  duplicate.insert(duplicate.find("\"version\""), "\"version\": 1, ");
  struct Case {
    std::string text;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"", "not a JSON document"},
      {"{", "not a JSON document"},
      {good.substr(0, good.size() / 2), "not a JSON document"},
      {"[]", "the document: expected an object"},
      // Nesting is refused beyond 32 levels, before the parser's descent could exhaust the stack.
      {std::string(32, '[') + std::string(32, ']'), "the document: expected an object"},
      {std::string(33, '[') + std::string(33, ']'), "the document: nested more than 32 deep"},
      {std::string(200000, '[') + std::string(200000, ']'),
       "the document: nested more than 32 deep (at byte 32)"},
      {Repeated("{\"a\": ", 200000) + "1" + std::string(200000, '}'),
       "the document: nested more than 32 deep"},
      {bad_format, "format: expected \"quillmere-stage\""},
      {duplicate, "version: given more than once"},
      {good + "x", "not a JSON document"},
      {good + std::string(1, '\0') + "x", "not a JSON document: a zero byte"},
  };
  for (const Case& c : cases) {
    const Result<Stage> result = ReadStageJson(c.text);
    EXPECT_FALSE(result) << c.error;
    EXPECT_TRUE(result.message().starts_with(c.error)) << result.message();
  }
}

// A grid cell's digits, each read in either case; every other character refuses the row.
TEST(StageJson, GridCellsAreReadDigitByDigit) {
  struct Case {
    const char* map_cell;               // the second cell of the map's first row
    const char* epmap_cell;             // the first cell of the EpMap's first row
    std::optional<uint32_t> map_value;  // nothing: refused
    std::optional<uint16_t> epmap_value;
  };
  const Case cases[] = {
      {"0a010203", "ffff", 0x0A010203, 0xFFFF},
      {"ABCDEF09", "FfE0", 0xABCDEF09, 0xFFE0},
      {"deadBEEF", "0019", 0xDEADBEEF, 0x0019},
      {"0000000g", "ffff", std::nullopt, 0xFFFF},
      {"0000000G", "ffff", std::nullopt, 0xFFFF},
      {"/0000000", "ffff", std::nullopt, 0xFFFF},
      {"0000000:", "ffff", std::nullopt, 0xFFFF},
      {"000@0000", "ffff", std::nullopt, 0xFFFF},
      {"00000`00", "ffff", std::nullopt, 0xFFFF},
      {"0a010203", "fffG", 0x0A010203, std::nullopt},
      {"0a010203",
       "\x7f"
       "fff",
       0x0A010203, std::nullopt},
      {"0a010203", "ff f", 0x0A010203, std::nullopt},
  };
  Stage s = fixture::MakeBlankStage(2, 1);
  (*s.map_cells)[1] = 0x0A010203;
  const std::string json = StageToJson(s);
  for (const Case& c : cases) {
    std::string text = json;
    const std::size_t map_at = text.find("\"00000000 0a010203\"");
    ASSERT_NE(map_at, std::string::npos);
    text.replace(map_at, 19, std::string("\"00000000 ") + c.map_cell + "\"");
    const std::size_t ep_at = text.find("\"ffff ffff\"");
    ASSERT_NE(ep_at, std::string::npos);
    text.replace(ep_at, 11, std::string("\"") + c.epmap_cell + " ffff\"");
    const Result<Stage> read = ReadStageJson(text);
    if (!c.map_value) {
      EXPECT_EQ(read.message(), "map.cells[0]: cell 1 is not 8 hexadecimal digits") << c.map_cell;
    } else if (!c.epmap_value) {
      EXPECT_EQ(read.message(), "epmap.cells[0]: cell 0 is not 4 hexadecimal digits")
          << c.epmap_cell;
    } else {
      ASSERT_TRUE(read) << read.message();
      EXPECT_EQ((*read->map_cells)[1], *c.map_value) << c.map_cell;
      EXPECT_EQ((*read->epmap_cells)[0], *c.epmap_value) << c.epmap_cell;
    }
  }
}

TEST(StageJson, CodesMayBeGivenAsBareNumbersAndNamesAsText) {
  const Stage rich = fixture::MakeRichStage();
  rapidjson::Document doc;
  doc.Parse(StageToJson(rich).c_str());
  rapidjson::Pointer("/foes/0/kind").Set(doc, 7u);
  rapidjson::Pointer("/bgm_name").Set(doc, rapidjson::Value(rapidjson::kObjectType));
  rapidjson::Pointer("/bgm_name/text").Set(doc, "BGM_LP_CAVE1");
  rapidjson::StringBuffer text;
  rapidjson::Writer<rapidjson::StringBuffer> writer(text);
  doc.Accept(writer);
  const Result<Stage> result = ReadStageJson(text.GetString());
  ASSERT_TRUE(result) << result.message();
  EXPECT_EQ((*result->foes)[0].kind, 7u);
  EXPECT_EQ(result->bgm_name, "BGM_LP_CAVE1");
}

// The dump of a blank stage whose BGM name is given as the text alone, written raw into the
// document (escapes as they stand).
std::string DocumentWithNameText(const std::string& raw_text) {
  Stage s = fixture::MakeBlankStage(1, 1);
  s.bgm_name = "QQQQ";
  std::string json = StageToJson(s);
  const std::string pair = "\"text\": \"QQQQ\",";
  const std::size_t text_at = json.find(pair);
  const std::size_t bytes_end = json.find("\"51515151\"") + 10;
  EXPECT_TRUE(text_at != std::string::npos && bytes_end > text_at);
  json.replace(text_at, bytes_end - text_at, "\"text\": \"" + raw_text + "\"");
  return json;
}

// A BGM name given as text: UTF-8 of characters up to U+00FF, one byte each; anything that is not
// UTF-8 is refused naming the field and the byte where it goes wrong.
struct Utf8Case {
  const char* name;
  std::string text;    // as it stands in the document
  const char* result;  // the name's bytes when accepted, or the refusal after "bgm_name.text: "
  bool accepted;
};

// The case by its name in test output, instead of its bytes.
void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.name; }

constexpr const char* kCutShort = "the character begun by 0x";

const Utf8Case kUtf8Cases[] = {
    {"Ascii", "BGM_LP_CAVE1", "BGM_LP_CAVE1", true},
    {"Latin1", "caf\xC3\xA9", "caf\xE9", true},
    {"FirstAndLastTwoByte", "\xC2\x80\xC3\xBF", "\x80\xFF", true},
    {"Escapes", "\\u00e9\\u0000\\u001f", "\xE9\0\x1F", true},
    {"CutByAParenthesis", "\xC3(",
     "not UTF-8 at byte 0 of the text: the character begun by 0xC3 is "
     "cut short",
     false},
    {"CutByALetter",
     "A\xC3"
     "B",
     "not UTF-8 at byte 1 of the text: the character begun by 0xC3 is cut short", false},
    {"CutAtTheEnd", "AB\xC3",
     "not UTF-8 at byte 2 of the text: the character begun by 0xC3 is cut short", false},
    {"ThreeBytesCut", "\xE3\x81",
     "not UTF-8 at byte 0 of the text: the character begun by 0xE3 is "
     "cut short",
     false},
    {"FourBytesCut", "x\xF0\x9F\x98 ",
     "not UTF-8 at byte 1 of the text: the character begun by 0xF0 is cut short", false},
    {"StrayContinuation", "a\x80", "not UTF-8 at byte 1 of the text: 0x80 continues no character",
     false},
    {"ContinuationAfterACharacter", "\xC3\xA9\xBF",
     "not UTF-8 at byte 2 of the text: 0xBF continues no character", false},
    {"OverlongC0", "\xC0\xAF", "not UTF-8 at byte 0 of the text: 0xC0 begins only overlong forms",
     false},
    {"OverlongC1", "ab\xC1\x81", "not UTF-8 at byte 2 of the text: 0xC1 begins only overlong forms",
     false},
    {"OverlongOfThree", "\xE0\x80\xAF",
     "not UTF-8 at byte 0 of the text: 0xE0 0x80 begin an overlong form", false},
    {"OverlongOfFour", "\xF0\x8F\xBF\xBF",
     "not UTF-8 at byte 0 of the text: 0xF0 0x8F begin an overlong form", false},
    {"HighSurrogate", "\xED\xA0\x80",
     "not UTF-8 at byte 0 of the text: 0xED 0xA0 begin a surrogate (U+D800 to U+DFFF)", false},
    {"LowSurrogate", "z\xED\xBF\xBF",
     "not UTF-8 at byte 1 of the text: 0xED 0xBF begin a surrogate (U+D800 to U+DFFF)", false},
    {"EscapedLoneSurrogate", "\\udc00",
     "not UTF-8 at byte 0 of the text: 0xED 0xB0 begin a surrogate (U+D800 to U+DFFF)", false},
    {"BeyondTheLastCode", "\xF4\x90\x80\x80",
     "not UTF-8 at byte 0 of the text: 0xF4 0x90 begin a code beyond U+10FFFF", false},
    {"F5", "\xF5\x80\x80\x80", "not UTF-8 at byte 0 of the text: 0xF5 is never part of UTF-8",
     false},
    {"FE", "a\xFE", "not UTF-8 at byte 1 of the text: 0xFE is never part of UTF-8", false},
    {"FF", "\xFF", "not UTF-8 at byte 0 of the text: 0xFF is never part of UTF-8", false},
    // UTF-8 with a character beyond U+00FF: text, but no byte.
    {"U+0100", "a\xC4\x80", "holds a character beyond U+00FF at byte 1, which is no byte", false},
    {"U+0800", "\xE0\xA0\x80", "holds a character beyond U+00FF at byte 0", false},
    {"U+D7FF", "\xED\x9F\xBF", "holds a character beyond U+00FF at byte 0", false},
    {"U+E000", "\xEE\x80\x80", "holds a character beyond U+00FF at byte 0", false},
    {"U+FFFF", "\xEF\xBF\xBF", "holds a character beyond U+00FF at byte 0", false},
    {"U+10000", "\xF0\x90\x80\x80", "holds a character beyond U+00FF at byte 0", false},
    {"U+10FFFF", "\xF4\x8F\xBF\xBF", "holds a character beyond U+00FF at byte 0", false},
};

class JsonNameText : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(JsonNameText, IsUtf8OfBytesOrRefusedWhereItGoesWrong) {
  const Utf8Case& c = GetParam();
  const Result<Stage> read = ReadStageJson(DocumentWithNameText(c.text));
  if (c.accepted) {
    ASSERT_TRUE(read.has_value()) << read.message();
    // The expected bytes hold a zero byte in one case: compared with their length.
    const std::string expected(c.result,
                               c.name == std::string("Escapes") ? 3 : std::strlen(c.result));
    EXPECT_EQ(read->bgm_name, expected);
  } else {
    EXPECT_FALSE(read.has_value());
    EXPECT_TRUE(read.message().starts_with(std::string("bgm_name.text: ") + c.result))
        << read.message();
  }
}

INSTANTIATE_TEST_SUITE_P(All, JsonNameText, ::testing::ValuesIn(kUtf8Cases), [](const auto& info) {
  std::string name = info.param.name;
  std::replace(name.begin(), name.end(), '+', '_');
  return name;
});

// A text that is not UTF-8 is refused as such also beside the bytes (not as a text that differs
// from them) and in a catalogue name, which is otherwise not read.
TEST(StageJson, InvalidUtf8IsRefusedInEveryTextTakenAsItStands) {
  Stage s = fixture::MakeRichStage();
  s.bgm_name = "QQQQ";
  (*s.foes)[0].kind = 2;
  const std::string json = StageToJson(s);
  ASSERT_NE(json.find("\"瓦多迪\""), std::string::npos);
  std::string beside_bytes = json;
  beside_bytes.replace(beside_bytes.find("\"QQQQ\""), 6, "\"Q\xC3(Q\"");
  EXPECT_EQ(ReadStageJson(beside_bytes).message(),
            "bgm_name.text: not UTF-8 at byte 1 of the text: the character begun by 0xC3 is cut "
            "short");
  std::string kind_name = json;
  kind_name.replace(kind_name.find("\"瓦多迪\""), std::strlen("\"瓦多迪\""), "\"\xE7\x93\"");
  EXPECT_EQ(ReadStageJson(kind_name).message(),
            "foes[0].kind.name: not UTF-8 at byte 0 of the text: the character begun by 0xE7 is "
            "cut short");
}

// A UTF-8 byte-order mark before the document is no part of it; the offsets of the messages stay
// those of the file's bytes.
TEST(StageJson, AByteOrderMarkAtTheStartIsAccepted) {
  const Stage rich = fixture::MakeRichStage();
  const std::string json = StageToJson(rich);
  const std::string mark = "\xEF\xBB\xBF";
  struct Case {
    std::string text;
    const char* error;  // nullptr: read as the rich stage
  };
  const std::vector<Case> cases = {
      {mark + json, nullptr},
      {mark + json.substr(0, json.size() - 1), nullptr},
      {mark + "{\"format\" 1}\n",
       "not a JSON document: Missing a colon after a name of object "
       "member. (at byte 13)"},
      {mark + "{\n", "not a JSON document: Missing a name for object member. (at byte 5)"},
      {mark + std::string(40, '[') + std::string(40, ']'),
       "the document: nested more than 32 deep (at byte 35)"},
      {mark + "\x01", "not a JSON document: an unescaped control character 0x01 (at byte 3)"},
      {mark, "not a JSON document: The document is empty. (at byte 3)"},
      {mark + mark + json, "not a JSON document: Invalid value. (at byte 3)"},
      {"\n" + mark + json, "not a JSON document: Invalid value. (at byte 1)"},
  };
  for (const Case& c : cases) {
    const Result<Stage> in_pieces = ReadInPieces(c.text);
    const Result<Stage> copied = ReadStageJson(c.text);
    EXPECT_EQ(in_pieces.message(), copied.message());
    if (c.error) {
      EXPECT_FALSE(copied.has_value());
      EXPECT_EQ(copied.message(), c.error);
    } else {
      ASSERT_TRUE(copied.has_value()) << copied.message();
      ASSERT_TRUE(in_pieces.has_value()) << in_pieces.message();
      EXPECT_EQ(fixture::FirstDifference(*copied, rich), "");
      EXPECT_EQ(fixture::FirstDifference(*in_pieces, rich), "");
    }
  }
}

// Collects what it is given, chunk by chunk; fails from the write numbered fail_at on.
class ChunkSink : public FileSink {
 public:
  explicit ChunkSink(int fail_at = -1) : fail_at_(fail_at) {}
  bool Write(std::span<const uint8_t> bytes) override {
    if (writes++ == fail_at_) failed = true;
    if (failed) return false;
    text.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return true;
  }
  std::string text;
  int writes = 0;
  bool failed = false;

 private:
  int fail_at_;
};

TEST(StageJson, StreamedDocumentIsTheSameTextInChunks) {
  // 700 x 400 cells make a document of several chunks, with grid rows across their edges.
  Stage large = fixture::MakeBlankStage(700, 400);
  for (uint32_t i = 0; i < large.map_cells->size(); ++i) (*large.map_cells)[i] = i * 2654435761u;
  for (const Stage& stage : {fixture::MakeRichStage(), large}) {
    const std::string whole = StageToJson(stage);
    ChunkSink sink;
    EXPECT_TRUE(WriteStageJson(stage, sink));
    EXPECT_EQ(sink.text, whole);
    // In pieces of at most a chunk (1 MiB).
    EXPECT_GE(sink.writes, static_cast<int>((whole.size() + (1 << 20) - 1) >> 20));
  }
  // A failed write ends the document: false, and nothing more is written.
  ChunkSink failing(1);
  EXPECT_FALSE(WriteStageJson(large, failing));
  EXPECT_EQ(failing.writes, 2);
  EXPECT_GT(failing.text.size(), 0u);
  EXPECT_TRUE(StageToJson(large).starts_with(failing.text));
}

TEST(StageJson, ReadingInPiecesGivesWhatReadingTheWholeTextGives) {
  const Stage rich = fixture::MakeRichStage();
  const std::string json = StageToJson(rich);
  ASSERT_TRUE(json.ends_with("}\n"));
  struct Case {
    std::string text;
    const char* error;  // nullptr: read as the rich stage
  };
  const std::vector<Case> cases = {
      {json, nullptr},
      {json.substr(0, json.size() - 1), nullptr},  // no line break to end it
      {json + "\t", nullptr},
      {json.substr(0, json.size() - 2), "not a JSON document"},
      {json.substr(0, 40) + std::string(1, '\0') + json.substr(40),
       "not a JSON document: a zero byte (at byte 40)"},
      {"", "not a JSON document"},
      {"\n", "not a JSON document"},
      // A blank where none may stand, the last byte, is the end for both.
      {"f ", "not a JSON document: Invalid value. (at byte 2)"},
      {"{\"format\": tru\n", "not a JSON document: Invalid value. (at byte 15)"},
      {"{\"format\": 1.\t", "not a JSON document: Miss fraction part in number. (at byte 14)"},
      {"{\"format\": \"quill\n",
       "not a JSON document: Missing a closing quotation mark in string. (at byte 18)"},
  };
  for (const Case& c : cases) {
    const Result<Stage> in_pieces = ReadInPieces(c.text);
    const Result<Stage> copied = ReadStageJson(c.text);
    EXPECT_EQ(in_pieces.message(), copied.message());
    if (c.error) {
      EXPECT_FALSE(in_pieces);
      EXPECT_TRUE(in_pieces.message().starts_with(c.error)) << in_pieces.message();
    } else {
      ASSERT_TRUE(in_pieces) << in_pieces.message();
      EXPECT_EQ(fixture::FirstDifference(*in_pieces, rich), "");
    }
  }
}

}  // namespace
}  // namespace quillmere
