// Queries: which records and cells a query matches on a stage whose answers are known, what a query
// that cannot be read is told, and that a setting changes exactly the matched fields.
#include "query/query.h"

#include "document/map_cell.h"
#include "exchange/stage_diff.h"
#include "support/stage_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillmere {
namespace {

// A 6 x 4 stage (96 x 64 pixels) whose every record and marked cell is given here.
Stage FindStage() {
  // Cells are counted along the rows, so index = row x 6 + column: 9 is (3,1) and 23 is (5,3), the
  // last. The cases below name cells by this index, and a change of the width would move them.
  Stage s = fixture::MakeBlankStage(6, 4);
  // A record's place in this list is the index the cases expect, so a new foe belongs at the end.
  // The x values 24, 320 and 330 sit on and beside the bounds asked for, which tells >= from > and
  // <= from <.
  s.foes = std::vector<FoeRecord>{
      {.kind = 2, .behaviour_set = -1, .size = 1, .group = -1, .x = 24, .y = 40},
      {.kind = 5, .behaviour_set = 3, .group = 3, .x = 320, .y = 8},
      {.kind = 2, .behaviour_set = 0, .size = 5, .group = -1, .x = 330, .y = 8},
      {.kind = 81, .group = -1, .x = 8, .y = 8},    // 异次元的怪?
      {.kind = 82, .group = -1, .x = 40, .y = 8},   // 异次元的怪? as well
      {.kind = 200, .group = -1, .x = 56, .y = 8},  // no name
  };
  // The variant is read by the record's kind: 1 is 金貨 for kind 9 only because that kind's list
  // says so. The third record's kind has no list, so its variant has an empty name and is the one
  // that variant="" finds.
  s.supplies = std::vector<SupplyRecord>{
      {.kind = 9, .variant = 1, .group = -1, .x = 16, .y = 16},  // 金貨, variant 金貨
      {.kind = 3, .movement = 2, .variant = 0, .group = 2, .x = 32, .y = 16},
      {.kind = 0, .variant = 0, .group = -1, .x = 48, .y = 16},  // 星, no variant list
  };
  s.eps = std::vector<EventPointRecord>{{.kind = 5, .x = 8, .y = 8}, {.kind = 0, .x = 80, .y = 8}};
  s.bosses = std::vector<BossRecord>{{.kind = 7, .x = 10, .y = 10}, {.kind = 2, .x = 20, .y = 20}};
  // One serial below zero and one above, so that a comparison which took the field as unsigned
  // would miss the first under serial<0.
  s.spcobjs = std::vector<SpcobjRecord>{{.kind = 1, .serial = -5, .group = -1},
                                        {.kind = 3, .serial = 7, .group = 4}};
  s.subsection3 = std::vector<SubSection3Record>{{.x0 = 1, .x40 = 0x40}, {.x0 = 2}};
  // A map word holds shape, terrain, material and slide from the high byte down, in the order of
  // the arguments of Of. Of(52, 6, 8, 5) is thus 0x34060805, which the replace cases print as
  // 34060805.
  auto& map = *s.map_cells;
  map[1] = MapCell::Of(1, 0, 3, 0).word;      // (1,0): material 3
  map[2] = MapCell::Of(1, 0, 3, 0xFE).word;   // (2,0): material 3, slide -2
  map[9] = MapCell::Of(52, 6, 8, 5).word;     // (3,1): shape and terrain without a name
  map[10] = MapCell::Of(0, 0, 0, 0x80).word;  // (4,1): slide -128
  (*s.epmap_cells)[18] = 7;                   // (0,3): a box kind without a name
  (*s.epmap_cells)[19] = 0x1234;              // (1,3): one far beyond the catalogue
  (*s.epmap_cells)[23] = 0;                   // (5,3): 星箱
  (*s.submaps[0].cells)[14] = 0x12345678;     // (2,2)
  // The foreground layer holds the first 20 cells only.
  s.submaps[1].cells->resize(20);
  return s;
}

// A query with the collection it is about and the indexes it must match. The vectors are compared
// whole, so the indexes stand in ascending order and none may be left out.
struct FindCase {
  const char* query;
  Collection collection;
  std::vector<std::size_t> indexes;
};

// The indexes 0 to count - 1, for queries that match a whole run of cells: Upto(24) is the full 6
// x 4 map, Upto(20) the part the foreground layer holds. A count of 0 gives an empty list.
std::vector<std::size_t> Upto(std::size_t count) {
  std::vector<std::size_t> indexes;
  for (std::size_t i = 0; i < count; ++i) indexes.push_back(i);
  return indexes;
}

// Terms side by side must hold together. Hexadecimal gives the bits of the field: 0xFFFFFFFF finds
// a behaviour_set of -1 and 0xFE a slide of -2, while nothing is greater than 0x7FFFFFFF, the
// highest signed value. A name matches each code that bears it, so 异次元的怪? finds kinds 81 and 82,
// and a lone ? finds codes without a name, such as foe kind 200.
const FindCase kFindCases[] = {
    {"foes.kind=2", Collection::kFoes, {0, 2}},
    {"foes.kind=瓦多迪", Collection::kFoes, {0, 2}},
    {"foes.kind==2", Collection::kFoes, {0, 2}},
    {"foes.kind!=2", Collection::kFoes, {1, 3, 4, 5}},
    {"foes.kind!=瓦多迪", Collection::kFoes, {1, 3, 4, 5}},
    {"foes.kind=异次元的怪?", Collection::kFoes, {3, 4}},
    {"foes.kind=?", Collection::kFoes, {5}},
    {"foes.kind=0x51", Collection::kFoes, {3}},
    {"foes.x>=320", Collection::kFoes, {1, 2}},
    {"foes.x>320", Collection::kFoes, {2}},
    {"foes.x<24", Collection::kFoes, {3}},
    {"foes.x<=24", Collection::kFoes, {0, 3}},
    {"foes.x >= 320 foes.kind = 2", Collection::kFoes, {2}},
    {"foes.x>= 320  foes.kind =2", Collection::kFoes, {2}},
    {"foes.behaviour_set<0", Collection::kFoes, {0}},
    {"foes.behaviour_set=-1", Collection::kFoes, {0}},
    {"foes.behaviour_set=0xFFFFFFFF", Collection::kFoes, {0}},
    {"foes.behaviour_set>0x7FFFFFFF", Collection::kFoes, {}},
    {"foes.size=略大", Collection::kFoes, {2}},
    {"foe.group=3", Collection::kFoes, {1}},
    {"foes", Collection::kFoes, {0, 1, 2, 3, 4, 5}},
    {"foes foes.y=40", Collection::kFoes, {0}},
    {"foes.x=99", Collection::kFoes, {}},
    {"bosses", Collection::kBosses, {0, 1}},
    {"boss.x>10", Collection::kBosses, {1}},
    {"items.kind=金貨", Collection::kSupplies, {0}},
    {"supplies.variant=金貨", Collection::kSupplies, {0}},
    {"supplies.variant=\"\"", Collection::kSupplies, {2}},
    {"item.movement=落ちて弾む", Collection::kSupplies, {1}},
    {"supply.group!=-1", Collection::kSupplies, {1}},
    {"gimmicks.kind=起始点", Collection::kEps, {0}},
    {"events.x>8", Collection::kEps, {1}},
    {"eps", Collection::kEps, {0, 1}},
    {"specials.serial<0", Collection::kSpcobjs, {0}},
    {"spcobjs.group>-1", Collection::kSpcobjs, {1}},
    {"subsection3.x40=0x40", Collection::kSubSection3, {0}},
    {"cells.material=3", Collection::kCells, {1, 2}},
    {"cells.material=3 cells.slide<0", Collection::kCells, {2}},
    {"cells.slide<0", Collection::kCells, {2, 10}},
    {"cells.slide=-128", Collection::kCells, {10}},
    {"cells.slide=0xFE", Collection::kCells, {2}},
    {"cells.shape=?", Collection::kCells, {9}},
    {"cells.shape=墙", Collection::kCells, {1, 2}},
    {"cells.terrain!=地面", Collection::kCells, {9}},
    {"cell.material>=8", Collection::kCells, {9}},
    {"cells.box=7", Collection::kCells, {18}},
    {"cells.box=?", Collection::kCells, {18, 19}},
    {"cells.box=0x1234", Collection::kCells, {19}},
    {"cells.box!=無", Collection::kCells, {18, 19, 23}},
    {"cells.box=星箱", Collection::kCells, {23}},
    {"cells.box=0xFFFF cells.row=3", Collection::kCells, {20, 21, 22}},
    {"cells.decoration!=0xFFFF00FF", Collection::kCells, {14}},
    {"cells.row=1 cells.column>=4", Collection::kCells, {10, 11}},
    {"cells.column=5", Collection::kCells, {5, 11, 17, 23}},
    // Cells the foreground layer does not hold match no term on it, "!=" neither.
    {"cells.foreground=0xFFFF00FF", Collection::kCells, Upto(20)},
    {"cells.foreground!=0", Collection::kCells, Upto(20)},
    {"cells", Collection::kCells, Upto(24)},
};

class FindTest : public testing::TestWithParam<FindCase> {};

// Checks the two ways of asking against one list: FindMatches for the whole stage at once and
// Matches for a single index. They have to agree, so a new kind of field must work in both.
TEST_P(FindTest, MatchesExactlyTheKnownItems) {
  const FindCase& c = GetParam();
  const Stage stage = FindStage();
  const Result<Query> query = ParseQuery(c.query);
  // The lines below read *query, so a query that does not parse ends the test here and shows the
  // parser's message.
  ASSERT_TRUE(query) << query.message();
  const QueryMatches matches = FindMatches(stage, *query);
  EXPECT_EQ(matches.collection, c.collection);
  EXPECT_EQ(matches.indexes, c.indexes);
  // One item at a time says the same.
  std::vector<std::size_t> one_by_one;
  // Runs two indexes past the last item, for example 6 and 7 for the six foes. Matches has to
  // answer false there and not read beyond the records.
  for (std::size_t i = 0; i < ItemCount(stage, query->collection) + 2; ++i) {
    if (Matches(stage, *query, i)) one_by_one.push_back(i);
  }
  EXPECT_EQ(one_by_one, c.indexes);
}

// No name function is given, so GoogleTest numbers the cases from 0 in table order. The number in
// a failing test's name is the row to look for, and it shifts when a row is put in before it.
INSTANTIATE_TEST_SUITE_P(Queries, FindTest, testing::ValuesIn(kFindCases));

// A default Stage holds no arrays. The box query matters most here: 無 is what a blank cell shows,
// yet a cell that does not exist must not count as one holding 無.
TEST(Find, AStageWithoutArraysOrCellsMatchesNothing) {
  const Stage empty;
  for (const char* text : {"foes", "cells", "cells.box=無", "subsection3.x0=0"}) {
    const Result<Query> query = ParseQuery(text);
    ASSERT_TRUE(query) << query.message();
    EXPECT_TRUE(FindMatches(empty, *query).indexes.empty()) << text;
  }
}

TEST(Find, ValuesShowAsTheListAndTheInspectorShowThem) {
  const Stage stage = FindStage();
  // Parsing a small term is the way to get the QueryField of a written name. The 0 only completes
  // the term, as each field asked for here accepts it; its value is not used.
  auto text = [&](const char* collection_field, std::size_t index) {
    const Result<Query> query = ParseQuery(std::string(collection_field) + "=0");
    // EXPECT and not ASSERT, because ASSERT returns without a value and this lambda returns a
    // string.
    EXPECT_TRUE(query) << query.message();
    const QueryField field = query->terms[0].field;
    const auto value = ValueOf(stage, field, index);
    // "(none)" is this lambda's own word for an empty value. It appears when the index lies past
    // the records, as foe 6 does, or past the cells a layer holds, as cell 21 does in the
    // foreground of 20.
    return value ? ValueText(field, *value) : std::string("(none)");
  };
  // A field with a catalogue shows its code and then the name, with ? for a code that has none; a
  // field without one shows the bare number.
  EXPECT_EQ(text("foes.kind", 0), "2 - [瓦多迪]");
  EXPECT_EQ(text("foes.kind", 5), "200 - [?]");
  EXPECT_EQ(text("foes.behaviour_set", 0), "-1");
  EXPECT_EQ(text("foes.x", 1), "320");
  EXPECT_EQ(text("supplies.variant", 0), "1 - [金貨]");
  // The slide is kept as the byte 0xFE and shown signed: 254 - 256 = -2.
  EXPECT_EQ(text("cells.slide", 2), "-2");
  EXPECT_EQ(text("cells.material", 9), "8 - [葉っぱ]");
  EXPECT_EQ(text("cells.decoration", 14), "0x12345678");
  // The empty box shows its name alone, without a code, unlike the other box kinds such as 7 two
  // lines down.
  EXPECT_EQ(text("cells.box", 0), "無");
  EXPECT_EQ(text("cells.box", 18), "7 - [?]");
  EXPECT_EQ(text("cells.foreground", 21), "(none)");
  // The row comes from the index and not from a layer: 21 / 6 = 3. It therefore has a value even
  // where the foreground has no cell.
  EXPECT_EQ(text("cells.row", 21), "3");
  EXPECT_EQ(text("foes.x", 6), "(none)");
}

// The second term on x adds nothing and does not move x: it stays before kind, because its first
// mention came first.
TEST(Find, NamedFieldsAreEachFieldOnceInTheOrderFirstNamed) {
  const Result<Query> query = ParseQuery("foes.x>1 foes.kind=2 foes.x<900");
  ASSERT_TRUE(query) << query.message();
  std::vector<std::string_view> names;
  for (const QueryField& field : query->NamedFields()) names.push_back(FieldName(field));
  EXPECT_EQ(names, (std::vector<std::string_view>{"x", "kind"}));
}

// The message is compared in full, to the last character, so a change of wording in the parser has
// to be made here too.
struct ParseErrorCase {
  const char* query;
  const char* message;
};

// Some messages list the collections or the fields of one, so adding a field to foes or cells
// changes rows here. The bounds are tried one step outside: 4294967296 is 2^32, 128 is one above
// the highest signed byte and 0x10000 one above the highest 16-bit value. A quoted value is taken
// as a name, which is why foes.x="3" is refused although 3 would fit. A word that differs only in
// case gets a suggestion in place of the list.
const ParseErrorCase kParseErrors[] = {
    {"",
     "the query is empty: give a collection (foes, eps, supplies, bosses, spcobjs, "
     "subsection3, cells) or terms such as foes.kind=2"},
    {"   ",
     "the query is empty: give a collection (foes, eps, supplies, bosses, spcobjs, "
     "subsection3, cells) or terms such as foes.kind=2"},
    {"monsters",
     "unknown collection \"monsters\"; the collections are foes, eps, supplies, "
     "bosses, spcobjs, subsection3, cells"},
    {"Foes.kind=2", "unknown collection \"Foes\"; did you mean foes?"},
    {"foes.colour=2",
     "unknown field \"foes.colour\"; the fields of foes are kind, behaviour_set, "
     "x8, xC, size, size_ex, group, has_super_ability, x, y"},
    {"cells.slope=2",
     "unknown field \"cells.slope\"; the fields of cells are column, row, shape, "
     "terrain, material, slide, decoration, foreground, background, box"},
    {"foes.xc=2", "unknown field \"foes.xc\"; did you mean foes.xC?"},
    {"foes.kind",
     "the term \"foes.kind\" has no operator: write FIELD OP VALUE with OP one of = "
     "!= < <= > >="},
    {"kind=2", "\"kind\" names no field: write COLLECTION.FIELD, such as foes.kind"},
    {"foes.kind=", "the term \"foes.kind=\" has no value"},
    {"foes.kind=<2",
     "the term \"foes.kind=<2\" has an unknown operator: OP is one of = != < <= > "
     ">="},
    {"foes.kind!2",
     "the term \"foes.kind!2\" has an unknown operator: OP is one of = != < <= > "
     ">="},
    {"foes.x=abc",
     "bad value \"abc\" for foes.x: expected a number from 0 to 4294967295 (or 0x0 "
     "to 0xFFFFFFFF)"},
    {"foes.x=12abc",
     "bad value \"12abc\" for foes.x: expected a number from 0 to 4294967295 (or "
     "0x0 to 0xFFFFFFFF)"},
    {"foes.x=-1",
     "bad value \"-1\" for foes.x: expected a number from 0 to 4294967295 (or 0x0 to "
     "0xFFFFFFFF)"},
    {"foes.x=4294967296",
     "bad value \"4294967296\" for foes.x: expected a number from 0 to "
     "4294967295 (or 0x0 to 0xFFFFFFFF)"},
    {"foes.x=0x100000000",
     "bad value \"0x100000000\" for foes.x: expected a number from 0 to "
     "4294967295 (or 0x0 to 0xFFFFFFFF)"},
    {"foes.x=99999999999999999999999",
     "bad value \"99999999999999999999999\" for foes.x: "
     "expected a number from 0 to 4294967295 (or 0x0 to "
     "0xFFFFFFFF)"},
    {"foes.group=2147483648",
     "bad value \"2147483648\" for foes.group: expected a number from "
     "-2147483648 to 2147483647 (or 0x0 to 0xFFFFFFFF)"},
    {"cells.shape=256",
     "bad value \"256\" for cells.shape: neither a number from 0 to 255 (or "
     "0x0 to 0xFF) nor a name of its catalogue"},
    {"cells.slide=128",
     "bad value \"128\" for cells.slide: expected a number from -128 to 127 "
     "(or 0x0 to 0xFF)"},
    {"cells.box=0x10000",
     "bad value \"0x10000\" for cells.box: neither a number from 0 to 65535 "
     "(or 0x0 to 0xFFFF) nor a name of its catalogue"},
    {"foes.kind=Foo",
     "bad value \"Foo\" for foes.kind: neither a number from 0 to 4294967295 (or "
     "0x0 to 0xFFFFFFFF) nor a name of its catalogue"},
    {"foes.kind=星箱",
     "bad value \"星箱\" for foes.kind: neither a number from 0 to 4294967295 "
     "(or 0x0 to 0xFFFFFFFF) nor a name of its catalogue"},
    {"foes.x=\"3\"",
     "bad value \"\"3\"\" for foes.x: expected a number from 0 to 4294967295 (or "
     "0x0 to 0xFFFFFFFF)"},
    {"foes.kind<瓦多迪",
     "the term \"foes.kind<瓦多迪\" compares a name with an order: a name is "
     "compared with = or != only"},
    {"foes.kind=\"瓦多迪", "the query has a \" without its closing \""},
    {"foes.kind=2 items.x=3",
     "the query names two collections, foes and supplies; a query is "
     "about one"},
    {"cells foes", "the query names two collections, cells and foes; a query is about one"},
};

class ParseErrorTest : public testing::TestWithParam<ParseErrorCase> {};

TEST_P(ParseErrorTest, NamesWhatIsWrong) {
  const Result<Query> query = ParseQuery(GetParam().query);
  ASSERT_FALSE(query) << GetParam().query;
  EXPECT_EQ(query.message(), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Queries, ParseErrorTest, testing::ValuesIn(kParseErrors));

// A refusal carries the part at fault as typed and the byte of the query where it begins, so the
// words of each language can name it.
struct RefusalFactsCase {
  const char* query;
  // The reason as a code, which stays the same when the message is worded anew.
  QueryRefusal refusal;
  // Counted in bytes from 0, blanks included.
  std::size_t position;
  const char* text;
  // The field with its collection, or "" where the refusal is not tied to one.
  const char* field;
};

// Worked positions: in the first row four letters and two blanks put the faulty term at 6. In the
// second, the first term takes bytes 0 to 10, foes.x 12 to 17, the = is at 19 and abc begins at
// 21. A quote left open is reported at the quote itself, byte 10, with no text. A term written
// with blanks around its operator comes back joined, as the third row shows.
const RefusalFactsCase kRefusalFacts[] = {
    {"foes  foes.kind=<2", QueryRefusal::kUnknownOperator, 6, "foes.kind=<2", ""},
    {"foes.kind=2 foes.x = abc", QueryRefusal::kValueOutOfRange, 21, "abc", "foes.x"},
    {"foes.kind  <瓦多迪", QueryRefusal::kNameWithOrder, 0, "foes.kind<瓦多迪", ""},
    {" foes.colour=2", QueryRefusal::kUnknownField, 1, "foes.colour", "foes.colour"},
    {"foes.xc=2", QueryRefusal::kFieldCase, 0, "foes.xc", "foes.xc"},
    {"cells foes", QueryRefusal::kTwoCollections, 6, "foes", ""},
    {"foes.kind=\"瓦多迪", QueryRefusal::kUnclosedQuote, 10, "", ""},
    {"foes monsters.x=1", QueryRefusal::kUnknownCollection, 5, "monsters", ""},
};

class RefusalFactsTest : public testing::TestWithParam<RefusalFactsCase> {};

// The message is printed with the first two checks only, to tell which refusal was given when the
// reason or the position is not the expected one.
TEST_P(RefusalFactsTest, NameThePartAtFaultAndWhereItBegins) {
  const RefusalFactsCase& c = GetParam();
  const Result<Query> query = ParseQuery(c.query);
  ASSERT_FALSE(query) << c.query;
  // The query facts are read only after this check that the error is a refused query.
  EXPECT_EQ(query.error().kind, ErrorKind::kQueryRefused);
  const QueryFacts& facts = query.error().query;
  EXPECT_EQ(facts.refusal, c.refusal) << query.message();
  EXPECT_EQ(facts.position, c.position) << query.message();
  EXPECT_EQ(facts.text, c.text);
  EXPECT_EQ(facts.field, c.field);
}

INSTANTIATE_TEST_SUITE_P(Queries, RefusalFactsTest, testing::ValuesIn(kRefusalFacts));

// Positions count within the setting's own text: x is byte 0, = is byte 2, two blanks follow and
// -1 begins at 5. The refusal also carries the range of the field, here that of an unsigned 32-bit
// number.
TEST(Replace, ASettingsRefusalNamesWhereItsValueBegins) {
  const Result<FieldSetting> setting = ParseSetting("x =  -1", Collection::kFoes);
  ASSERT_FALSE(setting);
  EXPECT_EQ(setting.error().query.refusal, QueryRefusal::kValueOutOfRange);
  EXPECT_EQ(setting.error().query.position, 5u);
  EXPECT_EQ(setting.error().query.text, "-1");
  EXPECT_EQ(setting.error().query.low, 0);
  EXPECT_EQ(setting.error().query.high, 4294967295);
}

// Walks the collections and fields by number, so it takes in new ones without an edit, provided
// the Collection values run from 0 without a gap up to kCollectionCount.
TEST(Find, EveryCollectionWordAndFieldNameReadsBack) {
  for (int c = 0; c < kCollectionCount; ++c) {
    const auto collection = static_cast<Collection>(c);
    // A collection may answer to several words, as foe and foes do; each has to lead back to the
    // same one.
    for (const std::string_view word : CollectionWords(collection)) {
      EXPECT_EQ(CollectionNamed(word), collection) << word;
    }
    for (int f = 0; f < FieldCount(collection); ++f) {
      // Uses the collection's main name and the value 0, so each field, including those with a
      // catalogue, has to accept 0 as a number.
      const std::string text = std::string(CollectionName(collection)) + "." +
                               std::string(FieldName({collection, f})) + "=0";
      const Result<Query> query = ParseQuery(text);
      ASSERT_TRUE(query) << text << ": " << query.message();
      EXPECT_EQ(query->terms[0].field, (QueryField{collection, f})) << text;
    }
  }
}

// --- Settings ------------------------------------------------------------------------------------

struct SettingErrorCase {
  const char* setting;
  // The collection the setting is for. It lets the field be written without a prefix, and a prefix
  // naming another collection is refused.
  Collection collection;
  const char* message;
};

// A name borne by several codes is fine in a query, which matches them all, but refused in a
// setting, which needs one code to write. The message lists at most eight codes and then "...".
// The field is named with its collection even when the setting left it out: colour=3 is reported
// as foes.colour. Column and row can be asked for but not set.
const SettingErrorCase kSettingErrors[] = {
    {"foes.x", Collection::kFoes, "the setting \"foes.x\" has no =: write FIELD=VALUE"},
    {"x=", Collection::kFoes, "the setting \"x=\" has no value"},
    {"supplies.x=3", Collection::kFoes, "\"supplies.x\" is a field of supplies, not of foes"},
    {"colour=3", Collection::kFoes,
     "unknown field \"foes.colour\"; the fields of foes are kind, "
     "behaviour_set, x8, xC, size, size_ex, group, "
     "has_super_ability, x, y"},
    {"cells.row=3", Collection::kCells, "cells.row cannot be set: it is where the cell lies"},
    {"column=3", Collection::kCells, "cells.column cannot be set: it is where the cell lies"},
    {"x=-1", Collection::kFoes,
     "bad value \"-1\" for foes.x: expected a number from 0 to "
     "4294967295 (or 0x0 to 0xFFFFFFFF)"},
    {"kind=?", Collection::kFoes,
     "\"?\" names several codes of foes.kind (96, 97, 98, 99, 100, "
     "101, 102, 103, ...); give the number"},
    {"kind=异次元的怪?", Collection::kFoes,
     "\"异次元的怪?\" names several codes of foes.kind (81, "
     "82, 84); give the number"},
    {"material=300", Collection::kCells,
     "bad value \"300\" for cells.material: neither a number "
     "from 0 to 255 (or 0x0 to 0xFF) nor a name of its "
     "catalogue"},
};

class SettingErrorTest : public testing::TestWithParam<SettingErrorCase> {};

TEST_P(SettingErrorTest, NamesWhatIsWrong) {
  const SettingErrorCase& c = GetParam();
  const Result<FieldSetting> setting = ParseSetting(c.setting, c.collection);
  ASSERT_FALSE(setting) << c.setting;
  EXPECT_EQ(setting.message(), c.message);
}

INSTANTIATE_TEST_SUITE_P(Settings, SettingErrorTest, testing::ValuesIn(kSettingErrors));

struct ReplaceCase {
  const char* query;
  const char* setting;
  const char* diff;  // what DiffStages says changed: exactly the matched fields
  // Counts the items whose value really changed, not the matches: foes.x<=24 matches two foes, but
  // one already has x = 24, so 1 is expected.
  std::size_t changed;
};

// The diffs show that neighbouring bits stay as they were: material=8 turns 01000300 into
// 01000800, one byte of the word. Numbers follow the rules of queries, so 0xFFFFFFFE is written as
// -2 and 0x0C as 12. Neighbouring cells with the same change are joined in one line, as
// (0,3)-(1,3) for the foreground.
const ReplaceCase kReplaceCases[] = {
    {"foes.kind=2", "foes.kind=5",
     "foes[0].kind: 2 - [瓦多迪] -> 5 - [火炎]\nfoes[2].kind: 2 - [瓦多迪] -> 5 - [火炎]\n", 2},
    {"foes.kind=2", "kind=火炎",
     "foes[0].kind: 2 - [瓦多迪] -> 5 - [火炎]\nfoes[2].kind: 2 - [瓦多迪] -> 5 - [火炎]\n", 2},
    {"foes.x>=320", "x=95", "foes[1].x: 320 -> 95\nfoes[2].x: 330 -> 95\n", 2},
    {"foes.kind=5", "behaviour_set=-7", "foes[1].behaviour_set: 3 -> -7\n", 1},
    {"foes.kind=5", "behaviour_set=0xFFFFFFFE", "foes[1].behaviour_set: 3 -> -2\n", 1},
    // A record that already holds the value is not changed.
    {"foes.x<=24", "x=24", "foes[3].x: 8 -> 24\n", 1},
    {"foes.kind=99", "x=1", "", 0},
    {"items", "variant=0", "supplies[0].variant: 1 - [金貨] -> 0 - [銀貨]\n", 1},
    // A variant's name is looked up in the list of the record's own item kind.
    {"items.kind=金貨", "variant=Ex銀貨", "supplies[0].variant: 1 - [金貨] -> 2 - [Ex銀貨]\n", 1},
    {"bosses.kind=7", "xC=0x0C", "bosses[0].xC: 0 -> 12\n", 1},
    {"subsection3.x0=2", "x40=9", "subsection3[1].x40: 0 -> 9\n", 1},
    // Cells: the field's bits of the matched cells and no other bit.
    {"cells.material=3", "material=8",
     "map (1,0): 01000300 -> 01000800\nmap (2,0): 010003fe -> 010008fe\n", 2},
    {"cells.material=3", "slide=-1",
     "map (1,0): 01000300 -> 010003ff\nmap (2,0): 010003fe -> 010003ff\n", 2},
    {"cells.shape=?", "shape=墙", "map (3,1): 34060805 -> 01060805\n", 1},
    {"cells.shape=?", "terrain=水", "map (3,1): 34060805 -> 34080805\n", 1},
    {"cells.row=3 cells.column<=1", "box=無",
     "epmap (0,3): 0007 -> ffff\nepmap (1,3): 1234 -> ffff\n", 2},
    {"cells.row=3 cells.column<=1", "box=爆弾箱",
     "epmap (0,3): 0007 -> 0012\nepmap (1,3): 1234 -> 0012\n", 2},
    {"cells.column=2 cells.row=2", "decoration=7", "submaps[0] (2,2): 12345678 -> 00000007\n", 1},
    // A cell the layer does not hold is left as it is.
    {"cells.row=3", "foreground=1", "submaps[1] (0,3)-(1,3): ffff00ff -> 00000001\n", 2},
};

class ReplaceTest : public testing::TestWithParam<ReplaceCase> {};

// Takes one setting by two roads, ApplySetting in place and SettingChanges as a list to redo, and
// requires the same stage from both.
TEST_P(ReplaceTest, ChangesExactlyTheMatchedFields) {
  const ReplaceCase& c = GetParam();
  const Stage before = FindStage();
  const Result<Query> query = ParseQuery(c.query);
  ASSERT_TRUE(query) << query.message();
  // Read for the query's collection, since a bare x=95 does not say whose x it is.
  const Result<FieldSetting> setting = ParseSetting(c.setting, query->collection);
  ASSERT_TRUE(setting) << setting.message();
  // Matched before anything is written: after foes.kind=2 is set to 5, the same query would no
  // longer find those foes.
  const QueryMatches matches = FindMatches(before, *query);

  // The untouched stage stays the yardstick for the diff and for the undo check at the end.
  Stage applied = before;
  const Result<std::size_t> changed = ApplySetting(applied, matches, *setting);
  ASSERT_TRUE(changed) << changed.message();
  EXPECT_EQ(*changed, c.changed);
  // An empty text means that no field differs, as expected for a query without matches.
  EXPECT_EQ(DiffText(DiffStages(before, applied)), c.diff);

  // The window's changes make the same stage, and taken back in reverse give the old one.
  if (query->collection == Collection::kSubSection3) return;
  // Works out the changes from a const stage and writes nothing; only Redo below puts them in.
  const Result<std::vector<StageChange>> changes = SettingChanges(before, matches, *setting);
  ASSERT_TRUE(changes) << changes.message();
  Stage redone = before;
  for (const StageChange& change : *changes) Redo(redone, change);
  // FirstDifference gives an empty text when the two stages are alike.
  EXPECT_EQ(fixture::FirstDifference(redone, applied), "");
  // Taken back from the last to the first, because a change can rest on the state the ones before
  // it left.
  for (auto change = changes->rbegin(); change != changes->rend(); ++change) {
    Undo(redone, *change);
  }
  EXPECT_EQ(fixture::FirstDifference(redone, before), "");
}

INSTANTIATE_TEST_SUITE_P(Settings, ReplaceTest, testing::ValuesIn(kReplaceCases));

// The name 金貨 parses, since it is a variant of some item kind. Whether it fits is known only per
// record: the first supply, of kind 9, has it, the second, of kind 3, does not, so the refusal
// comes on applying.
TEST(Replace, AVariantNameTheKindDoesNotHaveIsRefusedNamingTheRecord) {
  const Stage before = FindStage();
  const Result<Query> query = ParseQuery("supplies");
  ASSERT_TRUE(query);
  const Result<FieldSetting> setting = ParseSetting("variant=金貨", Collection::kSupplies);
  ASSERT_TRUE(setting) << setting.message();
  Stage stage = before;
  const Result<std::size_t> changed = ApplySetting(stage, FindMatches(stage, *query), *setting);
  ASSERT_FALSE(changed);
  EXPECT_EQ(changed.message(),
            "supplies[1]: no code of supplies.variant is named \"金貨\" for its kind 3");
  // A refused setting must leave the stage as it was, with no record written halfway.
  EXPECT_EQ(fixture::FirstDifference(stage, before), "");
  // The list of changes has to be refused for the same setting, so that both roads agree.
  EXPECT_FALSE(SettingChanges(stage, FindMatches(stage, *query), *setting));
}

// The setting itself parses, and ApplySetting does change these records, as a replace case shows.
// Only SettingChanges refuses them, which is also why the replace test stops early for this
// collection.
TEST(Replace, TheWindowsChangesLeaveSubSection3ToTheCommandLine) {
  const Stage stage = FindStage();
  const Result<Query> query = ParseQuery("subsection3");
  ASSERT_TRUE(query);
  const Result<FieldSetting> setting = ParseSetting("x0=3", Collection::kSubSection3);
  ASSERT_TRUE(setting);
  const auto changes = SettingChanges(stage, FindMatches(stage, *query), *setting);
  ASSERT_FALSE(changes);
  EXPECT_EQ(changes.message(), "records of subsection3 are listed only and not edited");
}

// The query matches cells 2 and 10, which lie at (2,0) and (4,1). Both go into a single change of
// two words, and the focus is on the first of them, column 2 and row 0.
TEST(Replace, ACellsChangeIsFocusedOnTheFirstMatch) {
  const Stage stage = FindStage();
  const Result<Query> query = ParseQuery("cells.slide<0");
  ASSERT_TRUE(query);
  const Result<FieldSetting> setting = ParseSetting("slide=0", Collection::kCells);
  ASSERT_TRUE(setting);
  const auto changes = SettingChanges(stage, FindMatches(stage, *query), *setting);
  ASSERT_TRUE(changes);
  // Asserted before the first element is read, which would not exist in an empty list.
  ASSERT_EQ(changes->size(), 1u);
  // std::get throws if the change is of another kind than CellsChange, which fails the test.
  const auto& cells = std::get<CellsChange>((*changes)[0]);
  EXPECT_EQ(cells.focus_column, 2u);
  EXPECT_EQ(cells.focus_row, 0u);
  EXPECT_EQ(cells.word_count(), 2u);
}

}  // namespace
}  // namespace quillmere
