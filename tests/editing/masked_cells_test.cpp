// Editing many cells at once: the texts a rectangle's cells share, the fields the user changed, and
// changes that write those fields only, every other bit of each cell kept; and how a selection of
// cells and objects grows and shrinks.
#include "editing/masked_cells.h"

#include "editing/selection_edits.h"
#include "support/stage_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillmere {
namespace {

// A 6 x 4 map whose cells all differ in every grid: the map word 0x0220xxyy with material xx the
// column and slide speed yy the row, SubMap0 the index, SubMap1 the same everywhere, SubMap2 the
// row, and box 3 in the left half, no box in the right half.
Stage VariedStage() {
  Stage stage = fixture::MakeBlankStage(6, 4);
  for (uint32_t row = 0; row < 4; ++row) {
    for (uint32_t column = 0; column < 6; ++column) {
      // The shift binds tighter than the ors, so cell (1, 2) holds 0x02200102: shape 0x02, then
      // 0x20, which is the 32 of the expected texts, material 0x01 and slide speed 0x02. Column
      // and row stay below 256, so neither spills into the byte above it.
      EXPECT_TRUE(WriteCell(stage, Grid::kMap, column, row, 0x02200000u | column << 8 | row));
      EXPECT_TRUE(WriteCell(stage, Grid::kSubMap0, column, row, 6 * row + column));
      EXPECT_TRUE(WriteCell(stage, Grid::kSubMap1, column, row, 0x12345678u));
      EXPECT_TRUE(WriteCell(stage, Grid::kSubMap2, column, row, row));
      EXPECT_TRUE(WriteCell(stage, Grid::kEpMap, column, row, column < 3 ? 3u : kNoBox));
    }
  }
  return stage;
}

// The expected texts run in the inspector's order: position, shape, the map word's second byte,
// material, slide speed, SubMap0 to SubMap2, box. An empty text means that the cells disagree, or
// that the rectangle covers no cell of the map.
struct CommonCase {
  const char* name;
  CellRect rect;
  CellTexts expected;
};

// Rectangles are half open, so {0, 2, 3, 3} is cells (0,2) to (2,2). In the clipped case only
// (5,3) is left of {5, 3, 9, 9}, and its SubMap0 is 6 * 3 + 5 = 23 = 0x17. Columns 2 and 3 lie on
// either side of the box boundary, so their box text is empty.
const CommonCase kCommonCases[] = {
    {"OneCellShowsItAll",
     CellRect::Cell(1, 2),
     {"(1,2)", "2 - [階段]", "32 - [?]", "1 - [?]", "2", "0x0000000D", "0x12345678", "0x00000002",
      "3 - [?]"}},
    {"ARowSharesItsSlideSpeedAndSubMap2",
     CellRect{0, 2, 3, 3},
     {"(0,2)-(2,2)", "2 - [階段]", "32 - [?]", "", "2", "", "0x12345678", "0x00000002", "3 - [?]"}},
    {"AColumnSharesItsMaterial",
     CellRect{4, 0, 5, 4},
     {"(4,0)-(4,3)", "2 - [階段]", "32 - [?]", "4 - [?]", "", "", "0x12345678", "", "無"}},
    {"AcrossBothHalvesTheBoxDiffers",
     CellRect{2, 1, 4, 2},
     {"(2,1)-(3,1)", "2 - [階段]", "32 - [?]", "", "1", "", "0x12345678", "0x00000001", ""}},
    {"ClippedToTheMap",
     CellRect{5, 3, 9, 9},
     {"(5,3)", "2 - [階段]", "32 - [?]", "5 - [?]", "3", "0x00000017", "0x12345678", "0x00000003",
      "無"}},
    {"BeyondTheMapNothing", CellRect{6, 0, 8, 2}, {}},
};

class CommonTexts : public ::testing::TestWithParam<CommonCase> {};

TEST_P(CommonTexts, ShowWhatEveryCellHoldsAndEmptyWhereTheyDiffer) {
  const Stage stage = VariedStage();
  const CellTexts texts = CommonCellTexts(stage, GetParam().rect);
  // The names come from the catalogues; compared by their codes where the name is not fixed here.
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const std::string& expected = GetParam().expected[i];
    // Only the code before the first space is compared, so "2 - [階段]" counts as "2" whatever name
    // the catalogue gives. An empty expectation must not take this branch: it falls through to the
    // exact comparison, which tells "differs" from a shared value.
    if (i >= 1 && i <= 3 && !expected.empty()) {
      EXPECT_EQ(texts[i].substr(0, texts[i].find(' ')), expected.substr(0, expected.find(' ')))
          << "text " << i;
    } else if (i == 8 && expected == "3 - [?]") {
      EXPECT_TRUE(texts[i].starts_with("3 - [")) << texts[i];
    } else {
      EXPECT_EQ(texts[i], expected) << "text " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rectangles, CommonTexts, ::testing::ValuesIn(kCommonCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Starts from equal texts and edits one at a time, so each bit of the mask can be traced to one
// edit. The new position text sets no bit, while emptying the box text does count as a change.
TEST(ChangedFields, AreTheFieldsWhoseTextDiffersNotThePosition) {
  CellTexts shown{"(1,1)", "2 - [x]", "32", "1", "2", "0x0", "0x1", "0x2", "無"};
  CellTexts now = shown;
  now[0] = "(9,9)";
  EXPECT_TRUE(ChangedFields(shown, now).none());
  now[4] = "5";
  now[8] = "";
  CellFieldMask expected;
  expected[kFieldSlideSpeed] = true;
  expected[kFieldBox] = true;
  EXPECT_EQ(ChangedFields(shown, now), expected);
}

// The texts also fill fields the mask leaves out, such as the "0" and "9" entries, so a change
// that read an unmasked text would show up as a wrong word. The three functions give the expected
// word from the old one, which lets one case cover cells that all start out different.
struct MaskCase {
  const char* name;
  std::vector<InspectorField> fields;
  CellTexts texts;
  // What each cell of the rectangle holds afterwards, as a function of what it held.
  uint32_t (*map)(uint32_t);
  uint32_t (*submap0)(uint32_t);
  uint32_t (*box)(uint32_t);
};

// In ShapeAndMaterial, "7 - [x]" is read as 7 and "300" (0x12C) keeps only its low byte 0x2C, so
// cell (1, 1) goes from 0x02200101 to 0x07202C01. A slide speed of -2 is stored as the byte 0xFE.
const MaskCase kMaskCases[] = {
    {"SlideSpeedOnly",
     {kFieldSlideSpeed},
     {"", "0", "0", "0", "5", "0", "0", "0", "0"},
     [](uint32_t w) { return (w & 0xFFFFFF00u) | 0x05u; },
     [](uint32_t w) { return w; },
     [](uint32_t w) { return w; }},
    {"NegativeSlideSpeed",
     {kFieldSlideSpeed},
     {"", "", "", "", "-2", "", "", "", ""},
     [](uint32_t w) { return (w & 0xFFFFFF00u) | 0xFEu; },
     [](uint32_t w) { return w; },
     [](uint32_t w) { return w; }},
    {"ShapeAndMaterial",
     {kFieldShape, kFieldMaterial},
     {"", "7 - [x]", "99", "300", "99", "", "", "", ""},
     [](uint32_t w) { return (w & 0x00FF00FFu) | 0x07002C00u; },
     [](uint32_t w) { return w; },
     [](uint32_t w) { return w; }},
    {"SubMap0AndNoBox",
     {kFieldSubMap0, kFieldBox},
     {"", "", "", "", "", "0x1F", "", "", "無"},
     [](uint32_t w) { return w; },
     [](uint32_t) { return 0x1Fu; },
     [](uint32_t) { return uint32_t{kNoBox}; }},
    {"ASubMapTextThatMatchesNothingKeepsTheWord",
     {kFieldSubMap0},
     {"", "", "", "", "", "x0x", "", "", ""},
     [](uint32_t w) { return w; },
     [](uint32_t w) { return w; },
     [](uint32_t w) { return w; }},
    {"NothingChangedNothingWritten",
     {},
     {"", "9", "9", "9", "9", "9", "9", "9", "9"},
     [](uint32_t w) { return w; },
     [](uint32_t w) { return w; },
     [](uint32_t w) { return w; }},
};

class MaskedChange : public ::testing::TestWithParam<MaskCase> {};

TEST_P(MaskedChange, WritesTheChosenFieldsIntoExactlyTheRectangle) {
  const MaskCase& c = GetParam();
  Stage stage = VariedStage();
  const Stage before = stage;
  CellFieldMask mask;
  for (InspectorField field : c.fields) mask[field] = true;
  // Columns 1 to 3 of rows 1 and 2, which takes in cells with box 3 and, in column 3, cells with
  // no box. The focus (1, 2) is handed over separately and must come back unchanged.
  const CellRect rect{1, 1, 4, 3};
  const CellsChange change = MaskedCellsChange(stage, rect, c.texts, mask, 1, 2);
  EXPECT_EQ(change.focus_column, 1u);
  EXPECT_EQ(change.focus_row, 2u);
  Redo(stage, StageChange(change));
  for (uint32_t row = 0; row < 4; ++row) {
    for (uint32_t column = 0; column < 6; ++column) {
      // The loop visits the whole map, not just the rectangle, so a word written outside it fails
      // here too.
      const bool inside = rect.Contains(column, row);
      const uint32_t map = *ReadCell(before, Grid::kMap, column, row);
      const uint32_t sub0 = *ReadCell(before, Grid::kSubMap0, column, row);
      const uint32_t box = *ReadCell(before, Grid::kEpMap, column, row);
      EXPECT_EQ(ReadCell(stage, Grid::kMap, column, row), inside ? c.map(map) : map);
      EXPECT_EQ(ReadCell(stage, Grid::kSubMap0, column, row), inside ? c.submap0(sub0) : sub0);
      EXPECT_EQ(ReadCell(stage, Grid::kEpMap, column, row), inside ? c.box(box) : box);
      EXPECT_EQ(ReadCell(stage, Grid::kSubMap1, column, row),
                ReadCell(before, Grid::kSubMap1, column, row));
      EXPECT_EQ(ReadCell(stage, Grid::kSubMap2, column, row),
                ReadCell(before, Grid::kSubMap2, column, row));
    }
  }
  // Only words that change are held.
  for (const auto& words : change.words) {
    // With SubMap0AndNoBox, column 3 has no box to begin with, so its two cells must be left out
    // of the box grid's words, while columns 1 and 2 give four of them.
    for (const CellWord& word : words) EXPECT_NE(word.before, word.after);
  }
  Undo(stage, StageChange(change));
  EXPECT_EQ(fixture::FirstDifference(stage, before), "");
}

INSTANTIATE_TEST_SUITE_P(Fields, MaskedChange, ::testing::ValuesIn(kMaskCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A plain test may share the parameterized suite's name, since those tests are registered under
// the Fields/ prefix. The shape 9 differs from the 2 in each cell, so all cells left after
// clipping count as changed words.
TEST(MaskedChange, StopsAtTheMapsEdge) {
  const Stage stage = VariedStage();
  CellFieldMask mask;
  mask[kFieldShape] = true;
  const CellsChange change =
      MaskedCellsChange(stage, CellRect{4, 2, 100, 100}, {"", "9"}, mask, 4, 2);
  EXPECT_EQ(change.word_count(), 4u);  // columns 4 and 5 of rows 2 and 3
}

Stage StageWithFoes() {
  Stage stage = fixture::MakeBlankStage(10, 10);
  // The record arrays are optional, so both are made sure of before anything is pushed through
  // them.
  if (!stage.foes) stage.foes.emplace();
  if (!stage.supplies) stage.supplies.emplace();
  stage.foes->push_back(FoeRecord{.kind = 1, .x = 8, .y = 8});    // cell (0, 0)
  stage.foes->push_back(FoeRecord{.kind = 1, .x = 47, .y = 16});  // cell (2, 1)
  stage.foes->push_back(FoeRecord{.kind = 1, .x = 48, .y = 16});  // cell (3, 1)
  stage.supplies->push_back(SupplyRecord{.x = 20, .y = 40});      // cell (1, 2)
  return stage;
}

// Objects belong to the cell their pixel position falls in, 16 pixels to a cell: x 47 is column 2
// and x 48 column 3, just outside {0, 0, 3, 3}. CellsBetween takes its corners in either order,
// keeps the focus on the first one given, and brings along the objects inside.
TEST(SelectionEdits, ARectangleHoldsTheObjectsWhoseCellsLieInIt) {
  const Stage stage = StageWithFoes();
  EXPECT_EQ(ObjectsInCells(stage, CellRect{0, 0, 3, 3}),
            (std::vector<ObjectRef>{{kTabFoe, 0}, {kTabFoe, 1}, {kTabSupply, 0}}));
  EXPECT_EQ(ObjectsInCells(stage, CellRect{3, 1, 4, 2}), (std::vector<ObjectRef>{{kTabFoe, 2}}));
  EXPECT_TRUE(ObjectsInCells(stage, CellRect{}).empty());
  const StageSelection between = CellsBetween(stage, 2, 2, 0, 1);
  EXPECT_EQ(between.cells(), (CellRect{0, 1, 3, 3}));
  EXPECT_EQ(between.focus().selected_cell_x, 2u);
  EXPECT_EQ(between.objects(), (std::vector<ObjectRef>{{kTabFoe, 1}, {kTabSupply, 0}}));
}

// Follows one selection through joining and leaving. An object that joins takes the focus, and
// taking out the last object leaves the selection empty.
TEST(SelectionEdits, ToggledObjectsJoinAndLeave) {
  StageSelection one = StageSelection::OfObjects({}, ObjectRef{kTabFoe, 1});
  StageSelection two = ToggledObject(one, ObjectRef{kTabBoss, 0});
  EXPECT_EQ(two.objects(), (std::vector<ObjectRef>{{kTabFoe, 1}, {kTabBoss, 0}}));
  EXPECT_EQ(two.focus().selected_object_kind, kTabBoss);
  EXPECT_TRUE(SelectsMany(two));
  // The focus leaves: the first left takes it.
  StageSelection back = ToggledObject(two, ObjectRef{kTabBoss, 0});
  EXPECT_EQ(back.objects(), (std::vector<ObjectRef>{{kTabFoe, 1}}));
  EXPECT_EQ(back.focus().selected_object_kind, kTabFoe);
  EXPECT_EQ(back.focus().selected_object_index, 1);
  EXPECT_FALSE(SelectsMany(back));
  EXPECT_TRUE(ToggledObject(back, ObjectRef{kTabFoe, 1}).empty());
  // A cell's selection gives way to the object; a rectangle keeps its cells.
  Selection cell;
  cell.selection_mode = kCellSelected;
  const StageSelection from_cell = ToggledObject(StageSelection(cell), ObjectRef{kTabFoe, 2});
  EXPECT_EQ(from_cell.focus().selection_mode, kObjectSelected);
  EXPECT_TRUE(from_cell.cells().empty());
  const StageSelection rect = StageSelection::OfCells(CellRect{0, 0, 2, 2}, 0, 0);
  const StageSelection with = ToggledObject(rect, ObjectRef{kTabFoe, 2});
  EXPECT_EQ(with.cells(), rect.cells());
  EXPECT_EQ(with.focus().selection_mode, kCellSelected);
  EXPECT_TRUE(with.Holds(ObjectRef{kTabFoe, 2}));
}

// The ends 5 and 2 are given backwards, yet the run holds 2, 3, 4 and 5 in rising order; the focus
// stays on the end named by the last argument.
TEST(SelectionEdits, ARunOfRowsEitherWay) {
  const StageSelection run = ObjectRun(kTabSupply, 5, 2, ObjectRef{kTabSupply, 5});
  EXPECT_EQ(run.objects().size(), 4u);
  EXPECT_EQ(run.objects().front().index, 2u);
  EXPECT_EQ(run.focus().selected_object_index, 5);
}

}  // namespace
}  // namespace quillmere

namespace quillmere {
namespace {

struct PixelMove {
  uint32_t from;
  // Signed and 64 bits wide, so it can hold a move to either side of any 32-bit position.
  int64_t pixels;
  uint32_t to;  // on a map of 10 cells (pixels 0 to 159)
};

class MovedByPixels : public ::testing::TestWithParam<PixelMove> {};

TEST_P(MovedByPixels, StaysInTheMapOrMovesOnlyTowardsIt) {
  EXPECT_EQ(MoveByPixels(GetParam().from, GetParam().pixels, 10), GetParam().to);
}

// The last pixel of 10 cells is 10 * 16 - 1 = 159, so 158 + 5 stops there. A position already
// outside, such as 400, is not pulled in: it stays put when moved outwards and goes to 399 when
// moved back. UINT32_MAX + 1 must not wrap to 0.
INSTANTIATE_TEST_SUITE_P(Moves, MovedByPixels,
                         ::testing::Values(PixelMove{72, 1, 73}, PixelMove{72, -3, 69},
                                           PixelMove{0, -1, 0}, PixelMove{159, 1, 159},
                                           PixelMove{158, 5, 159}, PixelMove{400, 1, 400},
                                           PixelMove{400, -1, 399},
                                           PixelMove{UINT32_MAX, 1, UINT32_MAX}));

}  // namespace
}  // namespace quillmere
