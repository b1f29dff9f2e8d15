// The cell inspector in the window: the nine texts of the selected cell, and what button 1032
// stores from them.
#include "catalogue/catalogues.h"
#include "map_window.h"

#include <QComboBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quillmere::testing {
namespace {

// The cell the tests select: column 2, row 10 of a 40 x 20 map, shown inside the view.
constexpr uint32_t kColumn = 2;
constexpr uint32_t kRow = 10;
// Cells lie row by row, so this is 10 * 40 + 2 = 402. The 40 is the width of the stage the tests
// build and has to change along with it.
constexpr uint32_t kIndex = kRow * 40 + kColumn;

// The map word packs four one-byte fields from the top: 0x1A is shape 26, 0x02 terrain 2, 0xF8
// material 248, and 0xFE slide speed -2, read as signed. The three SubMap words all differ, so a
// text taken from the wrong SubMap shows up.
struct CellValues {
  uint32_t map = 0x1A02F8FE;
  uint32_t submaps[3] = {0x12345678, 0x9ABCDEF0, 0x0000FFFF};
  uint16_t box = kNoBox;
};

// Writes the values into the same index of every grid, which holds only while the SubMaps and the
// EpMap are 40 cells wide like the map.
Stage InspectorStage(const CellValues& values) {
  Stage stage = fixture::MakeBlankStage(40, 20);
  (*stage.map_cells)[kIndex] = values.map;
  for (int i = 0; i < 3; ++i)
    (*stage.submaps[static_cast<std::size_t>(i)].cells)[kIndex] = values.submaps[i];
  (*stage.epmap_cells)[kIndex] = values.box;
  return fixture::Canonicalised(stage);
}

// Clicks the middle of the cell, 16 pixels to a cell: (40, 168) in map pixels. A failed ASSERT
// here returns from this helper only, so the calling test still runs on.
void SelectTheCell(const MapWindow& map) {
  map.ClickMap(16 * kColumn + 8, 16 * kRow + 8);
  ASSERT_EQ(map.w().selection().selection_mode, 1);
  ASSERT_EQ(map.w().selection().selected_cell_x, kColumn);
  ASSERT_EQ(map.w().selection().selected_cell_y, kRow);
}

QString Utf8(const std::string& text) { return QString::fromStdString(text); }

TEST(CellInspector, ShowsTheCellsFourFieldsWordsAndBox) {
  MapWindow map(InspectorStage({}));
  auto* shape = map.w().control<QComboBox>(kIdCellShape);
  // Read before the click, to compare with the item once the cell's text is shown.
  const int shape_item = shape->currentIndex();
  SelectTheCell(map);
  EXPECT_EQ(InspectorText(map.w(), kIdCellPosition), "(2,10)");
  EXPECT_EQ(InspectorText(map.w(), kIdCellShape), "26 - [平台]");
  EXPECT_EQ(InspectorText(map.w(), kIdCellTerrain), "2 - [階段]");
  EXPECT_EQ(InspectorText(map.w(), kIdCellMaterial), "248 - [?]");
  EXPECT_EQ(InspectorText(map.w(), kIdCellSlideSpeed), "-2");
  EXPECT_EQ(InspectorText(map.w(), kIdCellSubMap0), "0x12345678");
  EXPECT_EQ(InspectorText(map.w(), kIdCellSubMap1), "0x9ABCDEF0");
  EXPECT_EQ(InspectorText(map.w(), kIdCellSubMap2), "0x0000FFFF");
  EXPECT_EQ(InspectorText(map.w(), kIdCellBox), "無");
  EXPECT_TRUE(map.w().control<QPushButton>(kIdApplyCell)->isEnabled());
  // The combo box shows the text in its field; no item of its list is selected for it.
  EXPECT_EQ(shape->currentIndex(), shape_item);
}

// One text typed into one control, then button 1032.
struct ApplyCase {
  const char* name;
  int id;  // 0: nothing typed
  const char* text;
  // The grid that is read back, and the only one the click may change.
  Grid grid;
  CellValues before;
  // The whole word after the click, not just the typed field, so a map case also fixes the three
  // neighbouring bytes.
  uint32_t stored;
  const char* shown;  // the text shown afterwards; nullptr: not checked
};

// The case by its name in test output, instead of its bytes.
void PrintTo(const ApplyCase& c, std::ostream* os) { *os << c.name; }

CellValues WithBox(uint16_t box) {
  CellValues values;
  values.box = box;
  return values;
}

// The map cases start from 0x1A02F8FE and replace one byte: 300 wraps to 44, or 0x2C; -5 as a
// slide speed is 0xFB; 200 is stored as 0xC8 and shown as -56. As a shape, -5 has nothing before
// its hyphen and gives 0. The box cases start from 7 or 54, so a stored 0xFFFF, shown as 無, can't
// be a value left over.
const ApplyCase kApplyCases[] = {
    {"ShapeWrapsAt256", kIdCellShape, "300", Grid::kMap, {}, 0x2C02F8FE, nullptr},
    {"ShapeIsCutAtTheHyphen", kIdCellShape, "-5", Grid::kMap, {}, 0x0002F8FE, "0 - [空]"},
    {"SlideSpeedKeepsItsSign", kIdCellSlideSpeed, "-5", Grid::kMap, {}, 0x1A02F8FB, "-5"},
    {"SlideSpeedWraps", kIdCellSlideSpeed, "200", Grid::kMap, {}, 0x1A02F8C8, "-56"},
    {"TerrainLabelTyped", kIdCellTerrain, "32 - [anything]", Grid::kMap, {}, 0x1A20F8FE, nullptr},
    {"MaterialWithoutDigits", kIdCellMaterial, "x", Grid::kMap, {}, 0x1A0200FE, nullptr},
    {"SubMapHex", kIdCellSubMap0, "0x1F", Grid::kSubMap0, {}, 0x1F, "0x0000001F"},
    {"SubMapDecimal", kIdCellSubMap0, "31", Grid::kSubMap0, {}, 0x1F, "0x0000001F"},
    {"SubMapLetters", kIdCellSubMap1, "ab", Grid::kSubMap1, {}, 0, "0x00000000"},
    {"SubMapCapitalXIsDecimal", kIdCellSubMap2, "0X1F", Grid::kSubMap2, {}, 0, "0x00000000"},
    {"SubMapNegativeDecimal", kIdCellSubMap2, "-1", Grid::kSubMap2, {}, 0xFFFFFFFF, "0xFFFFFFFF"},
    {"BoxNoneText", kIdCellBox, "無", Grid::kEpMap, WithBox(7), 0xFFFF, "無"},
    {"BoxEmpty", kIdCellBox, "", Grid::kEpMap, WithBox(7), 0xFFFF, "無"},
    {"BoxDigitZero", kIdCellBox, "0", Grid::kEpMap, WithBox(7), 0, "0 - [星箱]"},
    {"BoxLabelOfZero", kIdCellBox, "0 - [星箱]", Grid::kEpMap, WithBox(7), 0, "0 - [星箱]"},
    {"BoxSpaceThenZero", kIdCellBox, " 0", Grid::kEpMap, WithBox(7), 0xFFFF, "無"},
    {"Box65535", kIdCellBox, "65535", Grid::kEpMap, WithBox(7), 0xFFFF, "無"},
    {"BoxCodesAreNotChecked", kIdCellBox, "1", Grid::kEpMap, WithBox(7), 1, "1 - [?]"},
    {"UnnamedBoxAppliedUnchanged", 0, "", Grid::kEpMap, WithBox(54), 54, "54 - [?]"},
};

class CellApply : public ::testing::TestWithParam<ApplyCase> {};

TEST_P(CellApply, StoresTheTextAndShowsItAgain) {
  const ApplyCase& c = GetParam();
  MapWindow map(InspectorStage(c.before));
  SelectTheCell(map);
  if (c.id != 0) SetInspectorText(map.w(), c.id, Utf8(c.text));
  // Taken after the typing and before the click, so the comparison below measures what the click
  // alone does.
  const Stage before = map.w().stage();

  map.Click(kIdApplyCell);

  EXPECT_EQ(ReadCell(map.w().stage(), c.grid, kColumn, kRow), std::optional<uint32_t>(c.stored));
  // Nothing but that one cell word changed.
  Stage expected = before;
  EXPECT_TRUE(WriteCell(expected, c.grid, kColumn, kRow, c.stored));
  EXPECT_EQ(fixture::FirstDifference(map.w().stage(), expected), "");
  if (c.shown != nullptr) {
    // A case with nothing typed has no control of its own, so its text is read from the box field.
    EXPECT_EQ(InspectorText(map.w(), c.id != 0 ? c.id : kIdCellBox), Utf8(c.shown));
  }
  EXPECT_EQ(map.w().selection().selection_mode, 1);
  // The view as it stands after the click must match one drawn afresh, which catches a region left
  // unpainted.
  EXPECT_EQ(FirstPixelDifference(map.ScreenView(), map.FullRedrawView()), "");
}

// The names become part of the test names, so each must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, CellApply, ::testing::ValuesIn(kApplyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CellInspector, AnItemPickedFromTheListIsApplied) {
  MapWindow map(InspectorStage({}));
  SelectTheCell(map);
  auto* shape = map.w().control<QComboBox>(kIdCellShape);
  // The item is found by its full label, built from the catalogue. Shape 39 is 0x27, so only the
  // top byte of the word changes.
  const int item = shape->findText(Utf8(CatalogueLabel(39, ShapeCatalogue::Lookup(39))));
  ASSERT_GE(item, 0);
  shape->setCurrentIndex(item);
  map.Click(kIdApplyCell);
  EXPECT_EQ(ReadCell(map.w().stage(), Grid::kMap, kColumn, kRow), 0x2702F8FEu);
}

// A round trip: each text shown must parse back to the value it came from. The stage is compared
// once, after all the clicks, so a change made in any cell remains to be seen.
TEST(CellInspector, ApplyingWithoutEditsChangesNothingInAnyCell) {
  // The rich stage's 5 x 3 map, SubMaps and EpMap hold every kind of value.
  const Stage rich = fixture::MakeRichStage();
  MapWindow map(rich);
  for (uint32_t row = 0; row < rich.map_height; ++row) {
    for (uint32_t column = 0; column < rich.map_width; ++column) {
      map.ClickAt(map.PointOf(16 * column + 8, 16 * row + 8));
      if (map.w().selection().selection_mode != kCellSelected) continue;  // an object lies there
      map.Click(kIdApplyCell);
    }
  }
  EXPECT_EQ(fixture::FirstDifference(map.w().stage(), rich), "");
}

// Column 2 lies outside the 2 x 2 SubMap 1, and row 10 outside the 40 x 5 EpMap, while the map and
// SubMap 0 still contain the cell.
TEST(CellInspector, ShowsAndStoresNothingForACellOutsideASmallerGrid) {
  Stage stage = fixture::MakeBlankStage(40, 20);
  stage.submaps[1].width = 2;
  stage.submaps[1].height = 2;
  stage.submaps[1].cells = std::vector<uint32_t>(4, 0x11111111);
  stage.epmap_width = 40;
  stage.epmap_height = 5;
  // Cuts the cells to the new width times height, 200 values.
  stage.epmap_cells->resize(40 * 5);
  MapWindow map(fixture::Canonicalised(stage));
  SelectTheCell(map);
  EXPECT_EQ(InspectorText(map.w(), kIdCellSubMap1), "");
  EXPECT_EQ(InspectorText(map.w(), kIdCellBox), "");
  EXPECT_EQ(InspectorText(map.w(), kIdCellSubMap0), "0xFFFF00FF");
  const Stage before = map.w().stage();
  // Texts typed for the two grids without this cell are passed over, and the slide speed typed
  // with them is still stored. The blank cell's other three bytes are 0, so the word becomes 0x1.
  SetInspectorText(map.w(), kIdCellSubMap1, "0x5");
  SetInspectorText(map.w(), kIdCellBox, "3");
  SetInspectorText(map.w(), kIdCellSlideSpeed, "1");
  map.Click(kIdApplyCell);
  Stage expected = before;
  EXPECT_TRUE(WriteCell(expected, Grid::kMap, kColumn, kRow, 0x1));
  EXPECT_EQ(fixture::FirstDifference(map.w().stage(), expected), "");
}

}  // namespace
}  // namespace quillmere::testing
