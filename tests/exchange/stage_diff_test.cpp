// The content diff: one line per field that differs, whatever the layout of the two files.
#include "exchange/stage_diff.h"

#include "document/stage_reader.h"
#include "exchange/stage_json.h"
#include "support/stage_builder.h"

#include <gtest/gtest.h>

#include <functional>
#include <rapidjson/document.h>
#include <string>

namespace quillmere {
namespace {

// A case is one edit of the rich stage and the diff it must give. Its name is also the key into
// kWhere and kNewValue, so a case whose line is null needs an entry in both tables.
struct DiffCase {
  const char* name;
  std::function<void(Stage&)> change;
  // Null where the old value is not spelled out; the test then checks only how the line starts and
  // ends.
  const char* line;  // the one line of the diff, with the rich stage's old value
};

// Each edit must touch one compared field, as the test demands a single difference. Edits written
// with ^= or += differ from the old value whatever the fixture holds there.
const DiffCase kDiffCases[] = {
    {"HeaderWord", [](Stage& s) { s.header.con = 5; }, "header.con: 65538 -> 5"},
    {"Background", [](Stage& s) { s.background_id = 999; }, "submap_group.background_id: 7 -> 999"},
    {"GraphicSet", [](Stage& s) { s.graphic_set = 0; }, "submap_group.graphic_set: 3 -> 0"},
    {"BgmName", [](Stage& s) { s.bgm_name = "caf\xE9"; },
     "bgm_name: \"stage_bgm_03\" -> \"caf\u00E9\""},
    {"BgmNameAbsent", [](Stage& s) { s.bgm_name.reset(); }, "bgm_name: \"stage_bgm_03\" -> absent"},
    {"FoePosition", [](Stage& s) { (*s.foes)[1].x = 12345; }, nullptr},
    {"FoeKindWithItsName", [](Stage& s) { (*s.foes)[0].kind = 2; }, nullptr},
    {"SignedGroup", [](Stage& s) { (*s.spcobjs)[1].group = -7; }, nullptr},
    {"EventPointWord", [](Stage& s) { (*s.eps)[0].x3C = 0xABCDEF; }, nullptr},
    {"SupplyMovement", [](Stage& s) { (*s.supplies)[1].movement ^= 1; }, nullptr},
    {"SubSection3Word", [](Stage& s) { (*s.subsection3)[0].x40 += 1; }, nullptr},
    {"BossRemoved", [](Stage& s) { s.bosses->pop_back(); }, "bosses[1]: present -> absent"},
    {"SpecialItemAdded", [](Stage& s) { s.spcobjs->push_back({}); },
     "spcobjs[2]: absent -> present"},
    {"FoesAbsent", [](Stage& s) { s.foes.reset(); }, "foes: 3 records -> absent"},
    {"SubSection3Absent", [](Stage& s) { s.subsection3.reset(); },
     "subsection3: 1 record -> absent"},
    {"MapCell", [](Stage& s) { ASSERT_TRUE(WriteCell(s, Grid::kMap, 2, 1, 0x0A0B0C0D)); }, nullptr},
    {"SubMapCell", [](Stage& s) { ASSERT_TRUE(WriteCell(s, Grid::kSubMap1, 4, 2, 0x12345678)); },
     nullptr},
    {"EpMapCell", [](Stage& s) { ASSERT_TRUE(WriteCell(s, Grid::kEpMap, 0, 0, 0x19)); }, nullptr},
    {"BankEntry", [](Stage& s) { (*s.bank_data[0])[1][2] ^= 0x40; }, nullptr},
    {"BankHeaderWord", [](Stage& s) { s.banks[10].x10 = 77; }, nullptr},
    {"BankRemoved",
     [](Stage& s) {
       // The offset, the header and the entries of bank 5 are cleared together, so the bank goes
       // as a whole and the expected diff is one line, not one for each word of its header.
       s.bank_offsets[5] = 0;
       s.banks[5] = {};
       s.bank_data[5].reset();
     },
     "section3.banks[5]: present -> absent"},
    {"GroupHead", [](Stage& s) { s.obj2_groups[3].head[1] ^= 0xFF; }, nullptr},
    {"GroupItemWord", [](Stage& s) { (*s.obj2_items[0])[1].x14 = 9; }, nullptr},
    {"BgmBlockWord", [](Stage& s) { s.bgm_block.x48 = 1; }, nullptr},
};

// The expected line's start for the cases that give no literal line.
const std::map<std::string, std::string> kWhere = {
    {"FoePosition", "foes[1].x: "},
    {"FoeKindWithItsName", "foes[0].kind: "},
    {"SignedGroup", "spcobjs[1].group: "},
    {"EventPointWord", "eps[0].x3C: "},
    {"SupplyMovement", "supplies[1].movement: "},
    {"SubSection3Word", "subsection3[0].x40: "},
    {"MapCell", "map (2,1): "},
    {"SubMapCell", "submaps[1] (4,2): "},
    {"EpMapCell", "epmap (0,0): "},
    {"BankEntry", "section3.banks[0].entries[1].shape: "},
    {"BankHeaderWord", "section3.banks[10].x10: "},
    {"GroupHead", "obj2.groups[3].head: "},
    {"GroupItemWord", "obj2.groups[0].items[1].x14: "},
    {"BgmBlockWord", "bgm_block.x48: "},
};

// The end of those lines.
const std::map<std::string, std::string> kNewValue = {
    {"FoePosition", " -> 12345\n"}, {"FoeKindWithItsName", " -> 2 - [瓦多迪]\n"},
    {"SignedGroup", " -> -7\n"},    {"EventPointWord", " -> 11259375\n"},
    {"SupplyMovement", "]\n"},      {"SubSection3Word", "\n"},
    {"MapCell", " -> 0a0b0c0d\n"},  {"SubMapCell", " -> 12345678\n"},
    {"EpMapCell", " -> 0019\n"},    {"BankEntry", "\n"},
    {"BankHeaderWord", " -> 77\n"}, {"GroupHead", "\n"},
    {"GroupItemWord", " -> 9\n"},   {"BgmBlockWord", " -> 1\n"},
};

class OneFieldDiffers : public ::testing::TestWithParam<DiffCase> {};

// The edit is made on a copy, so the old stage stays as the fixture made it and the edited field
// is all that can differ. The diff is then taken in both directions.
TEST_P(OneFieldDiffers, GivesExactlyItsLine) {
  const Stage old_stage = fixture::MakeRichStage();
  Stage new_stage = old_stage;
  GetParam().change(new_stage);
  const StageDiff diff = DiffStages(old_stage, new_stage);
  // Asserted, not just expected: differences[0] is read further down, and on failure the whole
  // diff is printed to show which lines were too many.
  ASSERT_EQ(diff.differences.size(), 1u) << DiffText(diff);
  const std::string text = DiffText(diff);
  // DiffText ends every line with a line break, which the literal lines of the table leave out.
  if (GetParam().line) {
    EXPECT_EQ(text, std::string(GetParam().line) + "\n");
  } else {
    // at() throws for a name the table does not hold, so a case with a null line and no entry here
    // fails instead of passing unchecked.
    EXPECT_TRUE(text.starts_with(kWhere.at(GetParam().name))) << text;
    // For an edit that depends on the old value, such as SupplyMovement's ^= 1, the ending holds
    // only what is certain: "]" and the line break.
    EXPECT_TRUE(text.ends_with(kNewValue.at(GetParam().name))) << text;
  }
  // The other way round: the same place, old and new swapped.
  const StageDiff back = DiffStages(new_stage, old_stage);
  ASSERT_EQ(back.differences.size(), 1u);
  EXPECT_EQ(back.differences[0].where, diff.differences[0].where);
  EXPECT_EQ(back.differences[0].old_value, diff.differences[0].new_value);
}

// The case's name becomes part of the test's name, and gtest takes only letters, digits and
// underscores there and refuses duplicates.
INSTANTIATE_TEST_SUITE_P(All, OneFieldDiffers, ::testing::ValuesIn(kDiffCases),
                         [](const auto& info) { return std::string(info.param.name); });

// One stage is laid out as a file twice, plainly and with its parts in reverse order, a gap before
// the foes and other layout values, and both files are read back. Whatever differs between the two
// results comes from the layout alone.
TEST(StageDiff, TheLayoutOfTheFilesIsNoDifference) {
  const Stage rich = fixture::MakeRichStage();
  fixture::StageLayout other;
  const auto order = fixture::CanonicalOrder(rich);
  other.order.assign(order.rbegin(), order.rend());
  other.file_size = 3;
  other.map_x4 = 4;
  other.obj2_item_offsets[0] = 5;
  other.absent_marks = fixture::StageLayout::MakeMarks(fixture::AbsentMark::kZero);
  other.gap_before[{fixture::PartKind::kFoe}] = 8;
  const LoadResult a = ReadStage(fixture::BuildStageFile(rich));
  const LoadResult b = ReadStage(fixture::BuildStageFile(rich, other));
  ASSERT_TRUE(a.stage && b.stage);
  // Without this the empty diff would prove little: it shows that the layouts did reach the
  // stages, and that DiffStages passes over members which the stages' own == compares.
  ASSERT_FALSE(*a.stage == *b.stage);  // the offsets differ
  const StageDiff diff = DiffStages(*a.stage, *b.stage);
  EXPECT_EQ(DiffText(diff), "");
}

// A run goes on only while the cells are neighbours in one row and share both the old and the new
// value. The edits below break each of these conditions in turn.
TEST(StageDiff, RunsOfCellsAlongARowAreSummarised) {
  const Stage old_stage = fixture::MakeBlankStage(10, 3);
  Stage new_stage = old_stage;
  for (uint32_t c = 2; c <= 6; ++c) ASSERT_TRUE(WriteCell(new_stage, Grid::kMap, c, 1, 0x01000000));
  // Column 7 follows the run 2 to 6 directly, but its new value is another, so it begins a line of
  // its own.
  ASSERT_TRUE(WriteCell(new_stage, Grid::kMap, 7, 1, 0x02000000));
  // Column 8 is left unchanged, which keeps column 9 apart from column 7.
  ASSERT_TRUE(WriteCell(new_stage, Grid::kMap, 9, 1, 0x01000000));
  // On a map 10 wide, cell (9,1) is element 19 and cell (0,2) is element 20, with the same old and
  // new values. They still make two lines, since a run ends with its row.
  ASSERT_TRUE(WriteCell(new_stage, Grid::kMap, 0, 2, 0x01000000));
  EXPECT_EQ(DiffText(DiffStages(old_stage, new_stage)),
            "map (2,1)-(6,1): 00000000 -> 01000000\n"
            "map (7,1): 00000000 -> 02000000\n"
            "map (9,1): 00000000 -> 01000000\n"
            "map (0,2): 00000000 -> 01000000\n");
  // Beyond the limit the cells are counted, not listed.
  const StageDiff limited = DiffStages(old_stage, new_stage, 2);
  // The limit of 2 counts runs, not cells: the five cells of the first run take one place and
  // column 7 the other. The two runs left over hold one cell each, hence 2.
  EXPECT_EQ(limited.cells_left_out, 2u);
  EXPECT_EQ(DiffText(limited),
            "map (2,1)-(6,1): 00000000 -> 01000000\n"
            "map (7,1): 00000000 -> 02000000\n"
            "... and 2 more cells differ\n");
}

// Cells are matched by column and row, not by their place in the array: (1,1) is element 5 of the
// map 4 wide and element 4 of the map 3 wide.
TEST(StageDiff, GridsOfOtherSizesAreComparedWhereBothHaveCells) {
  const Stage old_stage = fixture::MakeBlankStage(4, 2);
  Stage new_stage = fixture::MakeBlankStage(3, 3);
  ASSERT_TRUE(WriteCell(new_stage, Grid::kMap, 1, 1, 0x05000000));
  const std::string text = DiffText(DiffStages(old_stage, new_stage));
  // Only the start is compared, which leaves open what the diff says after the map's first
  // differing cell.
  EXPECT_TRUE(
      text.starts_with("map.width: 4 -> 3\nmap.height: 2 -> 3\n"
                       "map (1,1): 00000000 -> 05000000\n"))
      << text;
}

// Gives a grid its own width and height and these elements.
void Shape(SubMap& submap, uint32_t width, uint32_t height, std::vector<uint32_t> cells) {
  // Nothing here checks the list against the size; the callers pass width times height elements.
  submap.width = width;
  submap.height = height;
  submap.cells = std::move(cells);
}

// The EpMap needs its own helper: its size stands in the stage itself and its cells are 16 bits
// wide, so they print as 4 digits where a SubMap's print as 8.
void ShapeEpMap(Stage& s, uint32_t width, uint32_t height, std::vector<uint16_t> cells) {
  s.epmap_width = width;
  s.epmap_height = height;
  s.epmap_cells = std::move(cells);
}

// Printed as ffff00ff in the expected texts.
constexpr uint32_t kE = kEmptyAppearance;

// Two stages of a 3 x 2 map whose SubMaps and EpMap have shapes of their own, and their diff.
struct GridCase {
  const char* name;
  // Each shape is applied to a blank stage of its own; the new one does not build on the old one.
  std::function<void(Stage&)> old_shape;
  std::function<void(Stage&)> new_shape;
  const char* text;
};

// The case by its name in test output.
void PrintTo(const GridCase& c, std::ostream* os) { *os << c.name; }

// For the map's 3 x 2 cells, element i is cell (i % 3, i / 3), and elements 6 and up belong to no
// cell. In ShorterGrid the old grid ends after element 3, so elements 4 and 5, cells (1,1) and
// (2,1), go from absent to present.
const GridCase kGridCases[] = {
    // The same elements in another shape draw the same picture: no cell differs.
    {"ReshapedAlike",
     [](Stage& s) {
       Shape(s.submaps[1], 2, 3, {1, 2, 3, 4, 5, 6});
     },
     [](Stage& s) {
       Shape(s.submaps[1], 3, 2, {1, 2, 3, 4, 5, 6});
     },
     "submaps[1].width: 2 -> 3\nsubmaps[1].height: 3 -> 2\n"},
    {"EpMapReshapedAlike",
     [](Stage& s) {
       ShapeEpMap(s, 6, 1, {1, 2, 3, 4, 5, 6});
     },
     [](Stage& s) {
       ShapeEpMap(s, 1, 6, {1, 2, 3, 4, 5, 6});
     },
     "epmap.width: 6 -> 1\nepmap.height: 1 -> 6\n"},
    // Element 4 is cell (1,1) of a map 3 wide, whatever the grid's own width.
    {"CellOfANarrowerGrid", [](Stage& s) { Shape(s.submaps[1], 2, 3, std::vector(6, kE)); },
     [](Stage& s) {
       // By the grid's own width of 2 this element would be (0,2), a row the map does not have.
       Shape(s.submaps[1], 2, 3, {kE, kE, kE, kE, 0x01020304, kE});
     },
     "submaps[1] (1,1): ffff00ff -> 01020304\n"},
    {"CellOfTheEpMap", [](Stage& s) { ShapeEpMap(s, 6, 1, std::vector<uint16_t>(6, kNoBox)); },
     [](Stage& s) {
       ShapeEpMap(s, 6, 1, {kNoBox, kNoBox, kNoBox, kNoBox, 0x19, kNoBox});
     },
     "epmap (1,1): ffff -> 0019\n"},
    // Beyond a shorter grid there is no cell.
    {"ShorterGrid", [](Stage& s) { Shape(s.submaps[0], 2, 2, std::vector(4, kE)); },
     [](Stage& s) { Shape(s.submaps[0], 3, 2, std::vector(6, kE)); },
     "submaps[0].width: 2 -> 3\nsubmaps[0] (1,1)-(2,1): absent -> ffff00ff\n"},
    // Past the map's 6 cells the elements are no cell's, and are listed apart.
    {"LongerGrid", [](Stage& s) { Shape(s.submaps[2], 3, 2, std::vector(6, kE)); },
     [](Stage& s) { Shape(s.submaps[2], 4, 2, std::vector(8, kE)); },
     "submaps[2].width: 3 -> 4\nsubmaps[2] elements [6..7]: absent -> ffff00ff\n"},
    {"ElementNoCellAddresses",
     [](Stage& s) {
       Shape(s.submaps[2], 4, 2, {kE, kE, kE, kE, kE, kE, 1, 2});
     },
     [](Stage& s) {
       // Element 6 holds 1 on both sides, so element 7 stands alone and is named in the singular.
       Shape(s.submaps[2], 4, 2, {kE, kE, kE, kE, kE, kE, 1, 3});
     },
     "submaps[2] element [7]: 00000002 -> 00000003\n"},
    {"EpMapElementsNoCellAddresses",
     [](Stage& s) { ShapeEpMap(s, 9, 1, std::vector<uint16_t>(9, kNoBox)); },
     [](Stage& s) {
       // The last element stays kNoBox, which ends the run at 7.
       ShapeEpMap(s, 9, 1, {kNoBox, kNoBox, kNoBox, kNoBox, kNoBox, kNoBox, 5, 5, kNoBox});
     },
     "epmap elements [6..7]: ffff -> 0005\n"},
};

class OddShapedGrids : public ::testing::TestWithParam<GridCase> {};

// The stages are read from the files the fixture builder lays out, as the tool reads them.
TEST_P(OddShapedGrids, AreAddressedWithTheMapsWidthAndHeight) {
  // Builds one side of the comparison. The check in it is an EXPECT because gtest's ASSERT macros
  // return without a value and cannot stand in a lambda that returns a Stage; a file that fails to
  // load gives a default stage and a failed test.
  auto read = [](const std::function<void(Stage&)>& shape) {
    Stage s = fixture::MakeBlankStage(3, 2);
    shape(s);
    LoadResult loaded = ReadStage(fixture::BuildStageFile(s));
    EXPECT_EQ(loaded.status(), LoadStatus::kLoaded) << loaded.error();
    return loaded.stage ? *loaded.stage : Stage{};
  };
  const Stage old_stage = read(GetParam().old_shape);
  const Stage new_stage = read(GetParam().new_shape);
  // The whole text is compared, so a line too many fails as a missing one does.
  EXPECT_EQ(DiffText(DiffStages(old_stage, new_stage)), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(All, OddShapedGrids, ::testing::ValuesIn(kGridCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The map has 2 cells and the grid 6 elements: 0 and 1 are cells, 2 to 5 are not. Three runs
// result: cell (0,0), elements 2 to 3, and element 5, with element 4 unchanged between the last
// two.
TEST(StageDiff, ElementsNoCellAddressesHaveTheirOwnFormAndLimit) {
  Stage old_stage = fixture::MakeBlankStage(2, 1);
  Shape(old_stage.submaps[0], 6, 1, {kE, kE, 1, 1, 2, 3});
  Stage new_stage = old_stage;
  (*new_stage.submaps[0].cells)[0] = 7;
  (*new_stage.submaps[0].cells)[2] = 9;
  (*new_stage.submaps[0].cells)[3] = 9;
  // Drops element 5 but leaves the width at 6, so no size line joins the three differences.
  new_stage.submaps[0].cells->pop_back();
  rapidjson::Document doc;
  doc.Parse(DiffJson(DiffStages(old_stage, new_stage), "a.dat", "b.dat").c_str());
  ASSERT_FALSE(doc.HasParseError());
  const auto& list = doc["differences"];
  ASSERT_EQ(list.Size(), 3u);
  EXPECT_STREQ(list[0]["where"].GetString(), "submaps[0]");
  EXPECT_EQ(list[0]["row"].GetUint(), 0u);
  // A cell's entry carries a row, an element's entry carries "elements", the first and last index
  // of its run; neither has the other's member.
  EXPECT_FALSE(list[0].HasMember("elements"));
  EXPECT_STREQ(list[1]["where"].GetString(), "submaps[0]");
  EXPECT_FALSE(list[1].HasMember("row"));
  EXPECT_EQ(list[1]["elements"][0].GetUint64(), 2u);
  EXPECT_EQ(list[1]["elements"][1].GetUint64(), 3u);
  EXPECT_STREQ(list[1]["old"].GetString(), "00000001");
  EXPECT_STREQ(list[1]["new"].GetString(), "00000009");
  EXPECT_EQ(list[2]["elements"][0].GetUint64(), 5u);
  EXPECT_STREQ(list[2]["old"].GetString(), "00000003");
  // What the text calls absent is null in JSON.
  EXPECT_TRUE(list[2]["new"].IsNull());
  EXPECT_EQ(doc["elements_left_out"].GetUint64(), 0u);
  // Runs of elements count towards the limit with the cells' runs, and are counted apart.
  const StageDiff limited = DiffStages(old_stage, new_stage, 2);
  // A diff cut short by its limit still counts as unequal.
  EXPECT_FALSE(limited.equal());
  EXPECT_EQ(limited.cells_left_out, 0u);
  // The cell's run and the run 2 to 3 fill the limit of 2, so the run of element 5 is left out and
  // its one element counted here, not under the cells.
  EXPECT_EQ(limited.elements_left_out, 1u);
  EXPECT_EQ(DiffText(limited),
            "submaps[0] (0,0): ffff00ff -> 00000007\n"
            "submaps[0] elements [2..3]: 00000001 -> 00000009\n"
            "... and 1 more elements differ\n");
}

TEST(StageDiff, JsonNamesTheFilesAndEachDifference) {
  const Stage old_stage = fixture::MakeRichStage();
  Stage new_stage = old_stage;
  (*new_stage.foes)[0].kind = 2;
  ASSERT_TRUE(WriteCell(new_stage, Grid::kMap, 1, 0, 0x01000000));
  rapidjson::Document doc;
  doc.Parse(DiffJson(DiffStages(old_stage, new_stage), "a.dat", "b.dat").c_str());
  ASSERT_FALSE(doc.HasParseError());
  EXPECT_STREQ(doc["old"].GetString(), "a.dat");
  EXPECT_STREQ(doc["new"].GetString(), "b.dat");
  EXPECT_FALSE(doc["equal"].GetBool());
  const auto& list = doc["differences"];
  ASSERT_EQ(list.Size(), 2u);
  // In file order: the map before the foes.
  EXPECT_STREQ(list[0]["where"].GetString(), "map");
  EXPECT_EQ(list[0]["row"].GetUint(), 0u);
  // The first and last column of the run, both included; a single cell gives the same number
  // twice.
  EXPECT_EQ(list[0]["columns"][0].GetUint(), 1u);
  EXPECT_EQ(list[0]["columns"][1].GetUint(), 1u);
  EXPECT_STREQ(list[0]["new"].GetString(), "01000000");
  EXPECT_STREQ(list[1]["where"].GetString(), "foes[0].kind");
  // In JSON a coded field's value is an object of code and name, not the "2 - [...]" label of the
  // text.
  EXPECT_EQ(list[1]["new"]["code"].GetUint(), 2u);
  EXPECT_STREQ(list[1]["new"]["name"].GetString(), "瓦多迪");

  rapidjson::Document same;
  same.Parse(DiffJson(DiffStages(old_stage, old_stage), "a.dat", "a.dat").c_str());
  EXPECT_TRUE(same["equal"].GetBool());
  // Equal stages still give a "differences" array, an empty one.
  EXPECT_EQ(same["differences"].Size(), 0u);
}

// A coded field whose catalogue name is empty (the variant of an item kind without a variant list)
// keeps its label in the text, "N - []", and in JSON the form the stage's JSON form gives it.
TEST(StageDiff, ACodeWithAnEmptyNameKeepsItsLabelAndItsForm) {
  Stage old_stage = fixture::MakeRichStage();
  (*old_stage.supplies)[0].kind = 1;
  (*old_stage.supplies)[0].variant = 0;
  Stage new_stage = old_stage;
  (*new_stage.supplies)[0].variant = 5;
  const StageDiff diff = DiffStages(old_stage, new_stage);
  EXPECT_EQ(DiffText(diff), "supplies[0].variant: 0 - [] -> 5 - []\n");
  rapidjson::Document doc;
  doc.Parse(DiffJson(diff, "a.dat", "b.dat").c_str());
  ASSERT_FALSE(doc.HasParseError());
  rapidjson::Document dump;
  // The full JSON form of the new stage serves as the reference for the value listed in the diff.
  dump.Parse(StageToJson(new_stage).c_str());
  ASSERT_FALSE(dump.HasParseError());
  const rapidjson::Value& dumped = dump["supplies"][0]["variant"];
  ASSERT_TRUE(dumped.IsObject());
  EXPECT_STREQ(dumped["name"].GetString(), "");
  const rapidjson::Value& listed = doc["differences"][0]["new"];
  ASSERT_TRUE(listed.IsObject());
  // RapidJSON compares objects member by member whatever their order, so the diff may hold no
  // member that the stage's form lacks, nor leave one out.
  EXPECT_TRUE(listed == dumped);
  EXPECT_EQ(listed["code"].GetUint(), 5u);
  EXPECT_STREQ(listed["name"].GetString(), "");
  ASSERT_TRUE(doc["differences"][0]["old"].IsObject());
  EXPECT_EQ(doc["differences"][0]["old"]["code"].GetUint(), 0u);
}

// Where a JSON text holds a raw byte below 0x20 other than the line breaks between its lines;
// std::string::npos when nowhere. A reader accepts no such byte.
std::size_t RawControlByte(std::string_view json) {
  for (std::size_t i = 0; i < json.size(); ++i) {
    // The cast matters where char is signed: a byte of 0x80 or more would be negative there and
    // pass for a control byte. A raw line break inside a string goes unnoticed here, but RapidJSON
    // refuses it when the test parses the text.
    if (static_cast<uint8_t>(json[i]) < 0x20 && json[i] != '\n') return i;
  }
  return std::string::npos;
}

// Every byte below 0x20 is written escaped wherever it stands in a long text, a BGM name or a
// file's name: the document holds no raw control byte and reads back as the texts given.
TEST(StageDiff, JsonEscapesEveryControlByteAtEveryOffset) {
  const Stage old_stage = fixture::MakeBlankStage(1, 1);
  Stage new_stage = old_stage;
  for (int b = 0; b < 0x20; ++b) {
    for (std::size_t at = 0; at < 40; ++at) {
      std::string name(40, 'a');
      // For b = 0 the name holds a zero byte, so from here on each text must be handled with its
      // length, never as a C string.
      name[at] = static_cast<char>(b);
      new_stage.bgm_name = name;
      // The same name goes in as the BGM name and as both file names; the "b" in front moves the
      // byte one place on in the second.
      const std::string json = DiffJson(DiffStages(old_stage, new_stage), name, "b" + name);
      ASSERT_EQ(RawControlByte(json), std::string::npos) << "byte " << b << " at " << at;
      rapidjson::Document doc;
      doc.Parse(json.data(), json.size());
      ASSERT_FALSE(doc.HasParseError()) << "byte " << b << " at " << at;
      auto text = [](const rapidjson::Value& value) {
        // Built from pointer and length, as the pointer alone would end the text at an escaped
        // zero byte.
        return std::string(value.GetString(), value.GetStringLength());
      };
      EXPECT_EQ(text(doc["old"]), name);
      EXPECT_EQ(text(doc["new"]), "b" + name);
      ASSERT_EQ(doc["differences"].Size(), 1u);
      EXPECT_EQ(text(doc["differences"][0]["new"]), name);
    }
  }
}

}  // namespace
}  // namespace quillmere
