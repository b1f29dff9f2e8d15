// The readout of the point under the pointer: the cell as the inspector names it, the map pixel
// as records count it, the nine properties in short, and the object a click there picks.
#include "view/readout.h"

#include "support/stage_builder.h"
#include "view/marker_index.h"

#include <gtest/gtest.h>

namespace quillmere {
namespace {

Stage ReadoutStage() {
  Stage stage = fixture::MakeBlankStage(40, 20);
  EXPECT_TRUE(WriteCell(stage, Grid::kMap, 30, 17, 0x1A02F8FE));
  EXPECT_TRUE(WriteCell(stage, Grid::kSubMap1, 30, 17, 0x0012ABCD));
  EXPECT_TRUE(WriteCell(stage, Grid::kEpMap, 30, 17, 25));
  EXPECT_TRUE(WriteCell(stage, Grid::kEpMap, 3, 4, 54));
  stage.foes = {FoeRecord{.kind = 2, .x = 488, .y = 280}};
  return stage;
}

TEST(ShortCellTexts, AreTheNinePropertiesInShort) {
  const Stage stage = ReadoutStage();
  const CellTexts texts = ShortCellTexts(stage, 30, 17);
  EXPECT_EQ(texts, (CellTexts{"(30,17)", "26 平台", "2 階段", "248 ?", "-2", "FFFF00FF", "0012ABCD",
                              "FFFF00FF", "25 T型硬箱"}));
  EXPECT_EQ(ShortCellTexts(stage, 0, 0)[8], "無");
  EXPECT_EQ(ShortCellTexts(stage, 3, 4)[8], "54 ?");
  // A grid that does not hold the cell gives an empty text.
  Stage short_grids = stage;
  short_grids.submaps[2].cells->resize(10);
  short_grids.epmap_cells.reset();
  const CellTexts partial = ShortCellTexts(short_grids, 30, 17);
  EXPECT_EQ(partial[7], "");
  EXPECT_EQ(partial[8], "");
  EXPECT_EQ(partial[1], "26 平台");
}

TEST(ReadoutAt, NamesTheCellThePixelAndTheObjectUnderThePointer) {
  const Stage stage = ReadoutStage();
  // The foe at (488, 280) of a 320-pixel-high map: at 16 pixels the picture point (488, 40), in
  // cell (30, 17).
  const MarkerIndex markers(stage, 640, 320);
  for (const MarkerIndex* index : {static_cast<const MarkerIndex*>(nullptr), &markers}) {
    const PointerReadout on_foe = ReadoutAt(stage, 488, 39, ZoomStep(), index);
    EXPECT_EQ(on_foe.pixel, "488,280");
    ASSERT_TRUE(on_foe.on_cell);
    EXPECT_EQ(on_foe.column, 30u);
    EXPECT_EQ(on_foe.row, 17u);
    EXPECT_EQ(on_foe.cell[0], "(30,17)");
    EXPECT_EQ(on_foe.cell[2], "2 階段");
    ASSERT_TRUE(on_foe.object.has_value());
    EXPECT_EQ(on_foe.object->kind, kTabFoe);
    EXPECT_EQ(on_foe.object->index, 0u);
    EXPECT_EQ(on_foe.object->label, "2 - [瓦多迪]");
    EXPECT_EQ(on_foe.object->position, "488,280");
  }
  // At 1 pixel a cell the same cell is the pixel (30, 2), its map point the middle of its 16 x 16.
  const PointerReadout small = ReadoutAt(stage, 30, 2, *ZoomStep::FromCellPixels(1), nullptr);
  EXPECT_EQ(small.pixel, "488,279");
  EXPECT_EQ(small.cell[0], "(30,17)");
  EXPECT_TRUE(small.object.has_value());
  // Away from the foe, and beyond the map.
  const PointerReadout plain = ReadoutAt(stage, 8, 312, ZoomStep(), nullptr);
  EXPECT_EQ(plain.pixel, "8,7");
  EXPECT_EQ(plain.cell[0], "(0,0)");
  EXPECT_FALSE(plain.object.has_value());
  const PointerReadout outside = ReadoutAt(stage, 700, 330, ZoomStep(), nullptr);
  EXPECT_FALSE(outside.on_cell);
  EXPECT_EQ(outside.cell[0], "");
  EXPECT_EQ(outside.pixel, "700,-11");
}

}  // namespace
}  // namespace quillmere
