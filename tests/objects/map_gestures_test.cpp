// The cells a painting stroke passes and objects moved by whole cells.
#include "objects/map_gestures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace quillmere {
namespace {

TEST(CellsOnLine, OneCellWhenBothEndsAreTheSame) {
  EXPECT_EQ(CellsOnLine({4, 7}, {4, 7}), (std::vector<CellAt>{{4, 7}}));
}

TEST(CellsOnLine, EveryCellTouchesTheOneBeforeIt) {
  const std::vector<CellAt> line = CellsOnLine({10, 2}, {1, 6});
  ASSERT_EQ(line.front(), (CellAt{10, 2}));
  ASSERT_EQ(line.back(), (CellAt{1, 6}));
  EXPECT_EQ(line.size(), 10u);  // one per column of the longer extent
  for (std::size_t i = 1; i < line.size(); ++i) {
    const int64_t dx = int64_t{line[i].column} - line[i - 1].column;
    const int64_t dy = int64_t{line[i].row} - line[i - 1].row;
    EXPECT_LE(std::abs(dx), 1);
    EXPECT_LE(std::abs(dy), 1);
    EXPECT_FALSE(dx == 0 && dy == 0);
  }
}

TEST(CellsOnLine, StraightLines) {
  EXPECT_EQ(CellsOnLine({0, 3}, {3, 3}), (std::vector<CellAt>{{0, 3}, {1, 3}, {2, 3}, {3, 3}}));
  EXPECT_EQ(CellsOnLine({2, 2}, {2, 0}), (std::vector<CellAt>{{2, 2}, {2, 1}, {2, 0}}));
}

struct MoveCase {
  uint32_t coordinate;
  int64_t cells;
  uint32_t map_cells;
  uint32_t moved;
};

// The case by its name in test output, instead of its bytes.
void PrintTo(const MoveCase& c, std::ostream* os) {
  *os << c.coordinate << " moved by " << c.cells << " cells of " << c.map_cells;
}

class MoveByCellsTest : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MoveByCellsTest, KeepsThePixelWithinTheCell) {
  const MoveCase& c = GetParam();
  EXPECT_EQ(MoveByCells(c.coordinate, c.cells, c.map_cells), c.moved);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MoveByCellsTest,
    ::testing::Values(MoveCase{0x25, 3, 40, 0x55},      // three cells on, offset 5 kept
                      MoveCase{0x25, -2, 40, 0x05},     // back to the first cell
                      MoveCase{0x25, -3, 40, 0x05},     // not below the map's first cell
                      MoveCase{0x25, 100, 40, 0x275},   // not beyond its last cell (39)
                      MoveCase{0x25, 0, 40, 0x25},      // no move
                      MoveCase{0x1005, 2, 40, 0x1005},  // beyond the map: not further out
                      MoveCase{0x1005, -1, 40, 0xFF5},  // but back towards it
                      MoveCase{0xFFFFFFF3, 5, UINT32_MAX, 0xFFFFFFF3}));  // the largest value

}  // namespace
}  // namespace quillmere
