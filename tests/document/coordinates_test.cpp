// Positions split into cells and pixels, and the flip between the stage's rows and the picture's,
// against values worked out by hand.
#include "document/coordinates.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace quillmere {
namespace {

struct SplitCase {
  uint32_t position, cell, pixel;
};

class PositionSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(PositionSplit, GivesTheCellAndThePixelAndBack) {
  const SplitCase c = GetParam();
  EXPECT_EQ(CellOfPosition(c.position), c.cell);
  EXPECT_EQ(PixelInCell(c.position), c.pixel);
  EXPECT_EQ(PositionOfCell(c.cell, c.pixel), c.position);
}

INSTANTIATE_TEST_SUITE_P(Positions, PositionSplit,
                         ::testing::Values(SplitCase{0, 0, 0}, SplitCase{15, 0, 15},
                                           SplitCase{16, 1, 0}, SplitCase{0x1234, 0x123, 4},
                                           SplitCase{UINT32_MAX, 0x0FFFFFFF, 15}));

TEST(PositionSplit, ACellBeyondThe32BitPositionsLosesItsHighBits) {
  EXPECT_EQ(PositionOfCell(0x10000003u, 5), 0x35u);
}

TEST(CellOfPoint, RoundsDownOnBothSidesOfTheMapsFirstCell) {
  const int64_t cases[][2] = {
      {0, 0},    {15, 0},   {16, 1},   {-1, -1},
      {-16, -1}, {-17, -2}, {-32, -2}, {int64_t{1} << 40, int64_t{1} << 36}};
  for (const auto& c : cases) EXPECT_EQ(CellOfPoint(c[0]), c[1]) << c[0];
}

TEST(RowFlip, RowZeroIsTheBottomRowOfTheStage) {
  // A stage of 10 rows: its bottom row is the picture's last, its top row the picture's first.
  EXPECT_EQ(FlipRow(10, 0), 9);
  EXPECT_EQ(FlipRow(10, 9), 0);
  EXPECT_EQ(FlipRow(10, 3), 6);
  EXPECT_EQ(FlipRow(10, FlipRow(10, 3)), 3);
  // A row above the stage lies above the picture.
  EXPECT_EQ(FlipRow(10, 12), -3);
  // The rows [2, 5) of the stage are the picture's rows [5, 8).
  EXPECT_EQ(FlipRowLine(10, 5), 5);
  EXPECT_EQ(FlipRowLine(10, 2), 8);
  EXPECT_EQ(FlipRowLine(10, 0), 10);
  // In pixels: the stage's bottom pixel row is the picture's row 159, the top one row 0.
  EXPECT_EQ(FlipPixelRow(10, 0), 159);
  EXPECT_EQ(FlipPixelRow(10, 159), 0);
  EXPECT_EQ(FlipPixelRow(10, 40), 119);
  // Lines: y = 0, the stage's bottom edge, is the picture's bottom edge at 160; the line under
  // pixel row 40 lies under the picture's pixel row 119.
  EXPECT_EQ(FlipPixelLine(10, 0), 160);
  EXPECT_EQ(FlipPixelLine(10, 160), 0);
  EXPECT_EQ(FlipPixelLine(10, 40), 120);
  // A height of 2^32 - 1 rows stays exact.
  EXPECT_EQ(FlipPixelLine(UINT32_MAX, 0), int64_t{UINT32_MAX} * 16);
}

}  // namespace
}  // namespace quillmere
