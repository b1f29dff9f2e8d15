// The stage model: empty state and checked grid access.
#include "document/stage.h"
#include "support/stage_builder.h"

#include <gtest/gtest.h>

namespace quillmere {
namespace {

TEST(StageModel, EmptyStageHasEveryArrayAbsent) {
  Stage stage;
  EXPECT_FALSE(stage.loaded());
  EXPECT_FALSE(stage.bosses || stage.spcobjs || stage.map_cells || stage.subsection3 ||
               stage.foes || stage.bgm_name || stage.epmap_cells || stage.eps || stage.supplies);
  EXPECT_EQ(stage.boss_count(), 0u);
  EXPECT_EQ(fixture::BgmNameLength(stage), 0u);
  EXPECT_EQ(stage.map_width, 0u);
}

// An array with no elements still has a value. The count alone can't tell it from an absent one,
// since both give 0.
TEST(StageModel, PresentEmptyArrayDiffersFromAbsent) {
  Stage stage;
  stage.foes.emplace();
  EXPECT_TRUE(stage.foes.has_value());
  EXPECT_EQ(stage.foe_count(), 0u);
}

// A 3 x 2 map whose SubMap1 is only 2 x 1 and whose EpMap is absent.
Stage SmallerGridsStage() {
  Stage stage;
  stage.map_width = 3;
  stage.map_height = 2;
  stage.map_cells = std::vector<uint32_t>{0, 1, 2, 10, 11, 12};
  for (auto& submap : stage.submaps) {
    submap.width = 3;
    submap.height = 2;
    submap.cells = std::vector<uint32_t>(6, kEmptyAppearance);
  }
  // SubMap1 shrinks below the map's 3 x 2, so a position can be inside the map and outside this
  // grid.
  stage.submaps[1].width = 2;
  stage.submaps[1].height = 1;
  stage.submaps[1].cells = std::vector<uint32_t>{7, 8};
  return stage;
}

TEST(StageModel, RowZeroIsTheBottomRow) {
  const Stage stage = SmallerGridsStage();
  EXPECT_EQ(ReadCell(stage, Grid::kMap, 0, 0), 0u);
  // Cells are stored row by row from the bottom: column 2 of row 1 is element 1 * 3 + 2 = 5, which
  // holds 12.
  EXPECT_EQ(ReadCell(stage, Grid::kMap, 2, 1), 12u);
}

TEST(StageModel, CellsOutsideAGridReadAsEmptyAndWritesAreDropped) {
  Stage stage = SmallerGridsStage();
  EXPECT_EQ(ReadCell(stage, Grid::kSubMap1, 1, 0), 8u);
  EXPECT_FALSE(ReadCell(stage, Grid::kSubMap1, 2, 0));
  EXPECT_FALSE(ReadCell(stage, Grid::kSubMap1, 0, 1));
  EXPECT_FALSE(ReadCell(stage, Grid::kEpMap, 0, 0));
  // Column 3 of row 0 would be element 3, a real cell of row 1, so the column must be checked
  // against the width and not just the index against the array size.
  EXPECT_FALSE(ReadCell(stage, Grid::kMap, 3, 0));
  EXPECT_FALSE(ReadCell(stage, Grid::kMap, 0, 2));
  EXPECT_FALSE(ReadCell(stage, Grid::kMap, 0xFFFFFFFFu, 0xFFFFFFFFu));

  EXPECT_FALSE(WriteCell(stage, Grid::kSubMap1, 2, 1, 99));
  EXPECT_FALSE(WriteCell(stage, Grid::kEpMap, 0, 0, 1));
  // The refused write at (2, 1) must neither grow the array nor land on another cell.
  EXPECT_EQ(*stage.submaps[1].cells, (std::vector<uint32_t>{7, 8}));
  EXPECT_TRUE(WriteCell(stage, Grid::kSubMap1, 0, 0, 99));
  EXPECT_EQ((*stage.submaps[1].cells)[0], 99u);
}

TEST(StageModel, EpMapWriteKeepsLow16Bits) {
  Stage stage;
  stage.map_width = stage.epmap_width = 1;
  stage.map_height = stage.epmap_height = 1;
  stage.epmap_cells = std::vector<uint16_t>{kNoBox};
  // An EpMap cell has 16 bits: 0x12345 loses its top digit and is stored as 0x2345, and the write
  // still counts as done.
  EXPECT_TRUE(WriteCell(stage, Grid::kEpMap, 0, 0, 0x12345));
  EXPECT_EQ(ReadCell(stage, Grid::kEpMap, 0, 0), 0x2345u);
}

TEST(StageModel, RecordWordsRoundTripSignedFields) {
  FoeRecord foe;
  foe.kind = 5;
  foe.group = -1;
  foe.y = 0x80000000u;
  const auto words = RecordToWords(foe);
  EXPECT_EQ(words[0], 5u);
  // The signed -1 travels as the word 0xFFFFFFFF and must come back as -1.
  EXPECT_EQ(words[6], 0xFFFFFFFFu);
  EXPECT_EQ(words[9], 0x80000000u);
  const FoeRecord back = RecordFromWords<FoeRecord>(words);
  EXPECT_EQ(back.group, -1);
  EXPECT_EQ(back.y, 0x80000000u);
}

}  // namespace
}  // namespace quillmere
