// The cell inspector's texts: showing a cell, storing edited texts, and grids that miss the cell.
#include "catalogue/cell_properties.h"

#include "support/stage_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillmere {
namespace {

// Checks the texts of the cell inspector in both directions: ShowCellTexts turns one cell of the
// five grids into nine strings, and ApplyCellTexts reads such strings back into the grids. Text 0
// is the position, texts 1 to 4 are the bytes of the map cell from the highest down, 5 to 7 are
// the SubMap words and 8 is the box code. The tests build a stage, take its shown texts, replace
// some or none, apply them and compare the cells with expected values or with a copy taken before.
// The last tests cover grids that are absent, too short or declared with another shape, and cells
// outside the map.
void SetCell(Stage& stage, uint32_t column, uint32_t row, uint32_t map_cell,
             std::array<uint32_t, 3> words, uint16_t box) {
  // A failed ASSERT leaves only this helper, not the calling test: the failure is recorded, the
  // remaining grids stay unwritten and the test goes on.
  ASSERT_TRUE(WriteCell(stage, Grid::kMap, column, row, map_cell));
  ASSERT_TRUE(WriteCell(stage, Grid::kSubMap0, column, row, words[0]));
  ASSERT_TRUE(WriteCell(stage, Grid::kSubMap1, column, row, words[1]));
  ASSERT_TRUE(WriteCell(stage, Grid::kSubMap2, column, row, words[2]));
  ASSERT_TRUE(WriteCell(stage, Grid::kEpMap, column, row, box));
}

TEST(ShowCellTextsTest, ShowsTheWorkedExample) {
  Stage stage = fixture::MakeBlankStage(3, 2);
  // The map cell holds four bytes: 0x1A is shape 26, 0x02 terrain 2, 0xF8 material 248, and 0xFE
  // read as a signed byte is the slide speed -2.
  SetCell(stage, 2, 1, 0x1A02F8FE, {0x1F, 0xFFFFFFFF, kEmptyAppearance}, 53);
  const CellTexts texts = ShowCellTexts(stage, 2, 1);
  // SubMap words are shown with eight hex digits, so 0x1F becomes 0x0000001F. A code without a
  // name keeps its number and gets a question mark in the brackets.
  EXPECT_EQ(texts, (CellTexts{"(2,1)", "26 - [平台]", "2 - [階段]", "248 - [?]", "-2", "0x0000001F",
                              "0xFFFFFFFF", "0xFFFF00FF", "53 - [3*3銅箱]"}));
}

TEST(ShowCellTextsTest, ShowsNoBoxAndUnnamedCodes) {
  Stage stage = fixture::MakeBlankStage(2, 1);
  // 0x34FF4080 splits into 52, 255, 64 and 0x80, the lowest signed byte, so the slide speed must
  // show as -128 and not as 128.
  SetCell(stage, 0, 0, 0x34FF4080, {0, 0, 0}, kNoBox);
  // The other end of the signed range: 0x7F shows as 127. Box 54 lies just past the named box 53
  // of the worked example.
  SetCell(stage, 1, 0, 0x0000C07F, {0, 0, 0}, 54);
  const CellTexts first = ShowCellTexts(stage, 0, 0);
  EXPECT_EQ(first[1], "52 - [?]");
  EXPECT_EQ(first[2], "255 - [?]");
  EXPECT_EQ(first[3], "64 - [逆さトゲ?]");
  EXPECT_EQ(first[4], "-128");
  EXPECT_EQ(first[5], "0x00000000");
  EXPECT_EQ(first[8], "無");
  const CellTexts second = ShowCellTexts(stage, 1, 0);
  EXPECT_EQ(second[0], "(1,0)");
  EXPECT_EQ(second[1], "0 - [空]");
  EXPECT_EQ(second[3], "192 - [横向きトゲ?]");
  EXPECT_EQ(second[4], "127");
  EXPECT_EQ(second[8], "54 - [?]");
}

// Which value an edit is checked on.
enum class Field { kShape, kTerrain, kMaterial, kSlide, kSubMap0, kSubMap1, kSubMap2, kBox };

// One typed text and the value FieldValue must give afterwards. For the four map fields that is
// the byte shifted down to bit 0, not the whole map cell.
struct EditCase {
  Field field;
  const char* text;
  uint32_t stored;
};

// googletest finds this function by argument-dependent lookup when it prints a parameter, so it
// has to stay in the namespace of EditCase.
void PrintTo(const EditCase& c, std::ostream* os) {
  *os << "field " << static_cast<int>(c.field) << " text \"" << c.text << '"';
}

// Relies on Field listing its values in the order of the texts. Text 0 is the position, hence the
// 1: kShape (0) gives text 1 and kBox (7) gives text 8. Reordering Field would send edits to the
// wrong text.
std::size_t TextIndex(Field field) { return static_cast<std::size_t>(field) + 1; }

// The cell the edits start from: every field holds a value that no edit below stores.
constexpr uint32_t kStartCell = 0x1A02F8FE;
// Three different words, so a value stored in the wrong SubMap is noticed. The third is also what
// the table expects where a text is refused.
constexpr std::array<uint32_t, 3> kStartWords = {0x11111111, 0x22222222, 0x33333333};
constexpr uint16_t kStartBox = 4;

// Reads cell (1,1), the one the edit test changes, and dereferences each result unchecked, so that
// cell must exist in the grid asked for. The slide speed comes back as its raw byte: -5 is 0xFB
// here.
uint32_t FieldValue(const Stage& stage, Field field) {
  const uint32_t cell = *ReadCell(stage, Grid::kMap, 1, 1);
  switch (field) {
    case Field::kShape:
      return cell >> 24;
    case Field::kTerrain:
      return (cell >> 16) & 0xFF;
    case Field::kMaterial:
      return (cell >> 8) & 0xFF;
    case Field::kSlide:
      return cell & 0xFF;
    case Field::kSubMap0:
      return *ReadCell(stage, Grid::kSubMap0, 1, 1);
    case Field::kSubMap1:
      return *ReadCell(stage, Grid::kSubMap1, 1, 1);
    case Field::kSubMap2:
      return *ReadCell(stage, Grid::kSubMap2, 1, 1);
    case Field::kBox:
      return *ReadCell(stage, Grid::kEpMap, 1, 1);
  }
  // No enumerator gets here, since each case returns; the line gives the function a value on every
  // path.
  return 0;
}

// Holds no state: each table row builds its own stage, so no edit sees the result of another.
class ApplyCellTextsEdit : public testing::TestWithParam<EditCase> {};

TEST_P(ApplyCellTextsEdit, StoresTheReadValueAndLeavesTheOtherFields) {
  const EditCase& c = GetParam();
  Stage stage = fixture::MakeBlankStage(3, 3);
  // The middle of a 3 x 3 stage has a neighbour on every side, so a write that is off by one
  // column or row lands in a cell compared below.
  SetCell(stage, 1, 1, kStartCell, kStartWords, kStartBox);
  const Stage before = stage;

  // Only one text is replaced. The other seven values are applied as they were shown, so each row
  // also checks that unedited texts read back unchanged.
  CellTexts texts = ShowCellTexts(stage, 1, 1);
  texts[TextIndex(c.field)] = c.text;
  ApplyCellTexts(stage, 1, 1, texts);

  EXPECT_EQ(FieldValue(stage, c.field), c.stored);
  // kBox has to stay the last enumerator, or the loop would miss the fields after it.
  for (int f = 0; f <= static_cast<int>(Field::kBox); ++f) {
    const auto other = static_cast<Field>(f);
    if (other != c.field) {
      EXPECT_EQ(FieldValue(stage, other), FieldValue(before, other)) << f;
    }
  }
  // No neighbouring cell of any grid changed.
  for (uint32_t row = 0; row < 3; ++row) {
    for (uint32_t column = 0; column < 3; ++column) {
      if (column == 1 && row == 1) continue;
      for (Grid grid : {Grid::kMap, Grid::kSubMap0, Grid::kSubMap1, Grid::kSubMap2, Grid::kEpMap}) {
        EXPECT_EQ(ReadCell(stage, grid, column, row), ReadCell(before, grid, column, row));
      }
    }
  }
}

// The fields read by different rules. Map fields keep the low byte: 300 is 0x12C and stores 0x2C,
// which is 44. Shape is cut at the hyphen, so "-5" is 0, while a slide speed keeps its sign and
// -129 wraps to 0x7F. A SubMap text with an unreadable "0x" leaves the old word, but an empty one
// stores 0. A box text that reads as 0 means box 0 only if it begins with the digit 0; otherwise
// it stores 0xFFFF, no box.
constexpr EditCase kEditCases[] = {
    {Field::kShape, "300", 44},
    {Field::kShape, "-5", 0},  // cut at the hyphen: nothing is left
    {Field::kShape, "26 - [平台]", 26},
    {Field::kShape, "3", 3},
    {Field::kShape, "", 0},
    {Field::kShape, "abc", 0},
    {Field::kShape, "  7 - x", 7},
    {Field::kShape, "4294967295", 0xFF},
    {Field::kTerrain, "64 - [岩浆]", 64},
    {Field::kTerrain, "258", 2},
    {Field::kMaterial, "192 - [横向きトゲ?]", 192},
    {Field::kMaterial, "9", 9},  // codes are not checked against the catalogue
    {Field::kSlide, "-5", 0xFB},
    {Field::kSlide, "5", 5},
    {Field::kSlide, "128", 0x80},
    {Field::kSlide, "-129", 0x7F},
    {Field::kSlide, "", 0},
    {Field::kSlide, "2 - [x]", 2},
    {Field::kSubMap0, "0x1F", 0x1F},
    {Field::kSubMap0, "31", 31},
    {Field::kSubMap0, "ab", 0},
    {Field::kSubMap0, "0X1F", 0},
    {Field::kSubMap1, "4294967295", 0xFFFFFFFF},
    {Field::kSubMap1, "-1", 0xFFFFFFFF},
    {Field::kSubMap1, "0xdeadBEEF", 0xDEADBEEF},
    {Field::kSubMap2, "10x5", 0x33333333},  // the pattern matches nothing: the old word stays
    {Field::kSubMap2, "0x", 0x33333333},
    {Field::kSubMap2, " 0x1F", 0x33333333},
    {Field::kSubMap2, "", 0},
    {Field::kBox, "無", 0xFFFF},
    {Field::kBox, "", 0xFFFF},
    {Field::kBox, "0", 0},
    {Field::kBox, "0 - [星箱]", 0},
    {Field::kBox, " 0", 0xFFFF},
    {Field::kBox, "00", 0},
    {Field::kBox, "65535", 0xFFFF},
    {Field::kBox, "1", 1},
    {Field::kBox, "54 - [?]", 54},
    {Field::kBox, "65537", 1},
    {Field::kBox, "65536", 0xFFFF},  // reads as 0 but does not begin with the digit 0
    {Field::kBox, "-3", 0xFFFF},
    {Field::kBox, "abc", 0xFFFF},
};

INSTANTIATE_TEST_SUITE_P(Texts, ApplyCellTextsEdit, testing::ValuesIn(kEditCases));

TEST(ApplyCellTextsTest, NegativeSlideSpeedIsShownAgain) {
  Stage stage = fixture::MakeBlankStage(1, 1);
  CellTexts texts = ShowCellTexts(stage, 0, 0);
  texts[4] = "-5";
  ApplyCellTexts(stage, 0, 0, texts);
  // The whole map cell is compared: -5 is 0xFFFFFFFB in 32 bits, and without cutting it to its low
  // byte the sign bits would spill into material, terrain and shape.
  EXPECT_EQ(*ReadCell(stage, Grid::kMap, 0, 0), 0xFBu);
  EXPECT_EQ(ShowCellTexts(stage, 0, 0)[4], "-5");
}

// The worked example backwards: 26, 2, 248 and -2 give the bytes 1A, 02, F8 and FE. Bare numbers
// and a number followed by its name are mixed on purpose, as both must be accepted.
TEST(ApplyCellTextsTest, ComposesTheMapCellFromItsFourFields) {
  Stage stage = fixture::MakeBlankStage(1, 1);
  CellTexts texts = ShowCellTexts(stage, 0, 0);
  texts[1] = "26";
  texts[2] = "2 - [階段]";
  texts[3] = "248";
  texts[4] = "-2";
  ApplyCellTexts(stage, 0, 0, texts);
  EXPECT_EQ(*ReadCell(stage, Grid::kMap, 0, 0), 0x1A02F8FEu);
}

struct CellCase {
  uint32_t map_cell;
  std::array<uint32_t, 3> words;
  uint16_t box;
};

TEST(ApplyCellTextsTest, ApplyingShownTextsChangesNothing) {
  // The rows hold extremes: all bits clear, all bits set, words on both sides of the sign bit, box
  // 0 next to no box, and 0xFFFE just below it.
  constexpr CellCase kCells[] = {
      {0x1A02F8FE, {0x1F, 0xFFFFFFFF, kEmptyAppearance}, 53},
      {0x00000000, {0, 0, 0}, 0},
      {0xFFFFFFFF, {0x80000000, 0x7FFFFFFF, 1}, kNoBox},
      {0x34FF0080, {0xDEADBEEF, 0, 0}, 54},  // shape 52: unnamed
      {0xFF40C07F, {1, 2, 3}, 1},
      {0x27200881, {4, 5, 6}, 0xFFFE},
  };
  Stage stage = fixture::MakeBlankStage(3, 2);
  uint32_t index = 0;
  for (const CellCase& c : kCells) {
    // Six rows fill the 3 x 2 stage row by row: index 4 goes to column 1, row 1. A seventh row
    // would need a larger stage.
    SetCell(stage, index % 3, index / 3, c.map_cell, c.words, c.box);
    ++index;
  }
  const Stage before = stage;
  for (uint32_t row = 0; row < 2; ++row) {
    for (uint32_t column = 0; column < 3; ++column) {
      ApplyCellTexts(stage, column, row, ShowCellTexts(stage, column, row));
    }
  }
  // Whole grids are compared, not only the cell just applied, so a stray write into another cell
  // shows too.
  EXPECT_EQ(stage.map_cells, before.map_cells);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(stage.submaps[i].cells, before.submaps[i].cells);
  EXPECT_EQ(stage.epmap_cells, before.epmap_cells);
}

TEST(ApplyCellTextsTest, EveryByteAndBoxCodeSurvivesARoundTrip) {
  Stage stage = fixture::MakeBlankStage(1, 1);
  for (uint32_t byte = 0; byte < 256; ++byte) {
    // Takes all four fields through every byte value in one loop. Terrain runs downwards and the
    // slide speed upwards from -128 to 127; byte 1 gives 0x01FE0181.
    const uint32_t cell = byte << 24 | (255 - byte) << 16 | byte << 8 | (byte ^ 0x80);
    ASSERT_TRUE(WriteCell(stage, Grid::kMap, 0, 0, cell));
    ApplyCellTexts(stage, 0, 0, ShowCellTexts(stage, 0, 0));
    ASSERT_EQ(*ReadCell(stage, Grid::kMap, 0, 0), cell) << byte;
  }
  // The counter is wider than a box code: a uint16_t would wrap from 0xFFFF to 0 and the loop
  // would not end.
  for (uint32_t box = 0; box <= 0xFFFF; ++box) {
    ASSERT_TRUE(WriteCell(stage, Grid::kEpMap, 0, 0, box));
    ApplyCellTexts(stage, 0, 0, ShowCellTexts(stage, 0, 0));
    ASSERT_EQ(*ReadCell(stage, Grid::kEpMap, 0, 0), box);
  }
}

TEST(CellInspectorGrids, GridsThatMissTheCellShowAndStoreNothing) {
  Stage stage = fixture::MakeBlankStage(3, 2);
  stage.submaps[1].cells.reset();  // absent
  stage.submaps[2].width = 2;      // narrower than the map
  stage.submaps[2].height = 1;
  stage.submaps[2].cells = std::vector<uint32_t>{7, 8};
  // Cell (2,1) is entry 3 x 1 + 2 = 5, beyond these two entries. The number of cells present has
  // to be checked, not just the declared size.
  stage.epmap_cells = std::vector<uint16_t>(2, kNoBox);  // fewer cells than its size says

  const CellTexts texts = ShowCellTexts(stage, 2, 1);
  EXPECT_EQ(texts[0], "(2,1)");
  EXPECT_EQ(texts[1], "0 - [空]");
  EXPECT_EQ(texts[5], "0xFFFF00FF");
  // An empty text means that the grid has no such cell. That differs from a cell without a box,
  // which has a text of its own.
  EXPECT_EQ(texts[6], "");
  EXPECT_EQ(texts[7], "");
  EXPECT_EQ(texts[8], "");

  const Stage before = stage;
  CellTexts edited = texts;
  // Starts at 1 because text 0 is the position; the cell to change is given by the arguments.
  for (std::size_t i = 1; i < edited.size(); ++i) edited[i] = "5";
  ApplyCellTexts(stage, 2, 1, edited);
  // The grids that do hold the cell are still stored: 5 in each of the four fields makes
  // 0x05050505. Missing grids do not stop the rest.
  EXPECT_EQ(*ReadCell(stage, Grid::kMap, 2, 1), 0x05050505u);
  EXPECT_EQ(*ReadCell(stage, Grid::kSubMap0, 2, 1), 5u);
  // Storing must not create an absent grid.
  EXPECT_FALSE(stage.submaps[1].cells);
  EXPECT_EQ(stage.submaps[2].cells, before.submaps[2].cells);
  EXPECT_EQ(stage.epmap_cells, before.epmap_cells);
}

// Every grid is addressed with the map's width: a SubMap declared with another shape shows the
// entry map_width x row + column, and a cell outside the map is in no grid, however wide its own
// declaration.
TEST(CellInspectorGrids, GridsAreAddressedWithTheMapsWidthOnly) {
  Stage stage = fixture::MakeBlankStage(2, 2);
  stage.submaps[0].width = 1;
  stage.submaps[0].height = 4;
  stage.submaps[0].cells = std::vector<uint32_t>{1, 2, 3, 4};
  EXPECT_EQ(ShowCellTexts(stage, 1, 1)[5], "0x00000004");  // entry 3, not outside a 1-wide grid
  // Entry 2 x 0 + 1 = 1, which holds 2, although a grid one column wide has no column 1 by its own
  // declaration.
  EXPECT_EQ(ShowCellTexts(stage, 1, 0)[5], "0x00000002");

  stage.submaps[0].width = 3;
  stage.submaps[0].height = 1;
  stage.submaps[0].cells = std::vector<uint32_t>{1, 2, 3};
  // Entry 2 x 0 + 2 = 2 exists in this vector, but column 2 is outside the 2-wide map. A check of
  // the entry number alone would show the word belonging to map cell (0,1).
  const CellTexts texts = ShowCellTexts(stage, 2, 0);
  EXPECT_EQ(texts[1], "");
  EXPECT_EQ(texts[4], "");
  EXPECT_EQ(texts[5], "");

  const Stage before = stage;
  CellTexts edited = texts;
  edited[1] = "9";
  edited[5] = "0x10";
  ApplyCellTexts(stage, 2, 0, edited);
  EXPECT_EQ(stage.map_cells, before.map_cells);
  EXPECT_EQ(stage.submaps[0].cells, before.submaps[0].cells);
}

TEST(CellInspectorGrids, EmptyStageAndFarCellsAreHarmless) {
  Stage empty;
  const CellTexts texts = ShowCellTexts(empty, 0, 0);
  EXPECT_EQ(texts, (CellTexts{"(0,0)", "", "", "", "", "", "", "", ""}));
  // Every text is a readable number, so only the absent grids keep anything from being stored.
  ApplyCellTexts(empty, 0, 0, CellTexts{"", "1", "1", "1", "1", "1", "1", "1", "1"});
  EXPECT_FALSE(empty.map_cells || empty.epmap_cells);

  Stage stage = fixture::MakeBlankStage(2, 2);
  const Stage before = stage;
  // The position is shown even for a cell that is in no grid, and as unsigned numbers.
  EXPECT_EQ(ShowCellTexts(stage, 0xFFFFFFFF, 0xFFFFFFFF)[0], "(4294967295,4294967295)");
  EXPECT_EQ(ShowCellTexts(stage, 0xFFFFFFFF, 0)[1], "");
  ApplyCellTexts(stage, 0xFFFFFFFF, 0xFFFFFFFF,
                 CellTexts{"", "1", "1", "1", "1", "1", "1", "1", "1"});
  // One column past the edge: entry 2 exists and belongs to cell (0,1), so without the column
  // check this call would overwrite that cell.
  ApplyCellTexts(stage, 2, 0, CellTexts{"", "1", "1", "1", "1", "1", "1", "1", "1"});
  EXPECT_EQ(stage.map_cells, before.map_cells);
  EXPECT_EQ(stage.epmap_cells, before.epmap_cells);
}

}  // namespace
}  // namespace quillmere
