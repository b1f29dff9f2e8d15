// The count of the map's box cells whose kind has no sprite: boxes anywhere among the map's cells
// (at either side of a block the count passes over whole), of kinds with and without a sprite, on
// grids shorter and longer than the map.
#include "view/map_passes.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace quillmere {
namespace {

constexpr uint16_t kWithout = 1;  // a kind without a sprite
constexpr uint16_t kWith = 25;    // a kind with one

struct BoxesCase {
  const char* name;
  std::size_t grid_cells;  // of a 100 x 7 map
  std::vector<std::pair<std::size_t, uint16_t>> boxes;
  std::size_t expected;
};

void PrintTo(const BoxesCase& c, std::ostream* out) { *out << c.name; }

class BoxesWithoutSprite : public testing::TestWithParam<BoxesCase> {};

TEST_P(BoxesWithoutSprite, AreCountedOverTheMapsCells) {
  const BoxesCase& c = GetParam();
  Stage stage;
  stage.map_width = 100;
  stage.map_height = 7;
  auto& cells = stage.epmap_cells.emplace(c.grid_cells, kNoBox);
  for (const auto& [at, kind] : c.boxes) cells[at] = kind;
  EXPECT_EQ(CountBoxesWithoutSprite(stage), c.expected);
}

std::vector<std::pair<std::size_t, uint16_t>> Everywhere(uint16_t kind) {
  std::vector<std::pair<std::size_t, uint16_t>> boxes;
  for (std::size_t i = 0; i < 700; ++i) boxes.emplace_back(i, kind);
  return boxes;
}

INSTANTIATE_TEST_SUITE_P(
    Grids, BoxesWithoutSprite,
    testing::Values(
        BoxesCase{"NoBox", 700, {}, 0}, BoxesCase{"FirstCell", 700, {{0, kWithout}}, 1},
        BoxesCase{
            "AtBlockEdgesAndInTheTail",
            700,
            {{63, kWithout}, {64, kWithout}, {639, kWithout}, {640, kWithout}, {699, kWithout}},
            5},
        BoxesCase{"WithSpritesOnly", 700, {{63, kWith}, {64, kWith}, {699, kWith}}, 0},
        BoxesCase{"KindsTakingTurns",
                  700,
                  {{10, kWithout}, {11, kWith}, {12, kWithout}, {128, kWith}, {129, kWithout}},
                  3},
        BoxesCase{"EveryCell", 700, Everywhere(kWithout), 700},
        BoxesCase{"GridShorterThanTheMap", 650, {{0, kWithout}, {649, kWithout}}, 2},
        BoxesCase{
            "GridLongerThanTheMap", 900, {{699, kWithout}, {700, kWithout}, {899, kWithout}}, 1},
        BoxesCase{"NoGridCells", 0, {}, 0}),
    [](const testing::TestParamInfo<BoxesCase>& info) { return std::string(info.param.name); });

TEST(BoxesWithoutSprite, NoBoxGridCountsNothing) {
  Stage stage;
  stage.map_width = 100;
  stage.map_height = 7;
  EXPECT_EQ(CountBoxesWithoutSprite(stage), 0u);
}

}  // namespace
}  // namespace quillmere
