// Picking at a zoom step: the object whose marker or dot is under the pointer, else the cell under
// it; at 16 pixels and above the window's pick of the map point the pixel shows.
#include "support/stage_builder.h"
#include "view/marker_index.h"
#include "view/viewport.h"
#include "view/zoom_step.h"
#include "view/zoomed_renderer.h"
#include "zoom_cases.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

namespace quillmere {
namespace {

ZoomStep Step(int cell_pixels) { return *ZoomStep::FromCellPixels(cell_pixels); }

struct Picked {
  SelectionMode mode;
  ObjectTab kind = kTabFoe;
  int index = 0;
  uint32_t column = 0, row = 0;
};

void ExpectPick(const Selection& got, const Picked& want, const std::string& where) {
  ASSERT_EQ(got.selection_mode, want.mode) << where;
  if (want.mode == kObjectSelected) {
    EXPECT_EQ(got.selected_object_kind, want.kind) << where;
    EXPECT_EQ(got.selected_object_index, want.index) << where;
  } else if (want.mode == kCellSelected) {
    EXPECT_EQ(got.selected_cell_x, want.column) << where;
    EXPECT_EQ(got.selected_cell_y, want.row) << where;
  }
}

// A 40 x 10 map (640 x 160 map pixels) with a foe at (200, 40), a boss over a foe at (400, 100),
// and an event point at (24, 152).
Stage PickStage() {
  Stage stage = fixture::MakeBlankStage(40, 10);
  stage.foes = {FoeRecord{.x = 200, .y = 40}, FoeRecord{.x = 400, .y = 100}};
  stage.bosses = {BossRecord{.x = 400, .y = 100}};
  stage.eps = {EventPointRecord{.x = 24, .y = 152}};
  return stage;
}

struct PickCase {
  int cell_pixels;
  int64_t px, py;  // a pixel of the picture at the step
  Picked want;
};

TEST(PickAtZoomedPoint, FindsTheObjectOrTheCellUnderThePointerAtEveryStep) {
  const Stage stage = PickStage();
  // The foe at (200, 40) is the picture point (200 z / 16, (160 - 40) z / 16): (12, 7) at 1
  // pixel a cell, (50, 30) at 4, (100, 60) at 8, (400, 240) at 32.
  const PickCase cases[] = {
      {1, 12, 7, {kObjectSelected, kTabFoe, 0}},           // the dot's middle
      {1, 13, 8, {kObjectSelected, kTabFoe, 0}},           // its corner
      {1, 14, 7, {kObjectSelected, kTabFoe, 0}},           // 2 pixels beside it
      {1, 14, 8, {kCellSelected, kTabFoe, 0, 14, 1}},      // sqrt 5 away: the cell (14, 9 - 8)
      {1, 15, 7, {kCellSelected, kTabFoe, 0, 15, 2}},      // 3 beside
      {2, 25, 15, {kObjectSelected, kTabFoe, 0}},          //
      {2, 27, 15, {kObjectSelected, kTabFoe, 0}},          //
      {2, 28, 15, {kCellSelected, kTabFoe, 0, 14, 2}},     // 3 beside: the cell (28 / 2, 9 - 7)
      {4, 50, 30, {kObjectSelected, kTabFoe, 0}},          //
      {4, 48, 29, {kCellSelected, kTabFoe, 0, 12, 2}},     // sqrt 5 away
      {8, 100, 60, {kObjectSelected, kTabFoe, 0}},         //
      {8, 103, 60, {kObjectSelected, kTabFoe, 0}},         // 3 beside: the wider dot's reach
      {8, 102, 62, {kObjectSelected, kTabFoe, 0}},         // sqrt 8
      {8, 104, 60, {kCellSelected, kTabFoe, 0, 13, 2}},    // 4 beside
      {16, 205, 119, {kObjectSelected, kTabFoe, 0}},       // 5 map pixels to the right
      {16, 205, 118, {kCellSelected, kTabFoe, 0, 12, 2}},  // and 1 up: 26 > 25
      {32, 410, 238, {kObjectSelected, kTabFoe, 0}},       // 5 map pixels: 10 of the picture
      {32, 412, 238, {kCellSelected, kTabFoe, 0, 12, 2}},
      {64, 820, 476, {kObjectSelected, kTabFoe, 0}},  // 20 of the picture
      {64, 824, 476, {kCellSelected, kTabFoe, 0, 12, 2}},
      // The boss is picked over the foe at the same place, at every step.
      {1, 25, 3, {kObjectSelected, kTabBoss, 0}},
      {8, 200, 30, {kObjectSelected, kTabBoss, 0}},
      {64, 1600, 240, {kObjectSelected, kTabBoss, 0}},
      // The event point near the top edge, and a pixel beyond the map.
      {1, 1, 0, {kObjectSelected, kTabEventPoint, 0}},
      {1, 39, 9, {kCellSelected, kTabFoe, 0, 39, 0}},
      {1, 40, 9, {kNothingSelected}},
      {4, 0, 40, {kNothingSelected}},
      {1, -1, 5, {kNothingSelected}},
  };
  for (const PickCase& c : cases) {
    const ZoomStep step = Step(c.cell_pixels);
    const std::string where = std::to_string(c.cell_pixels) + " pixels at " + std::to_string(c.px) +
                              "," + std::to_string(c.py);
    ExpectPick(PickAtZoomedPoint(stage, c.px, c.py, step, nullptr), c.want, where);
    const BufferSize covered = MarkerPictureSize(ZoomedPictureSize(stage, 0, 0, step), step);
    const MarkerIndex markers(stage, covered.width, covered.height);
    ExpectPick(PickAtZoomedPoint(stage, c.px, c.py, step, &markers), c.want, where + " (index)");
  }
}

TEST(PickAtZoomedPoint, AtSixteenAndAboveIsTheWindowsPickOfThePixelsMapPoint) {
  std::mt19937 random(31);
  for (int i = 0; i < 200; ++i) {
    const int index = ZoomStep::kStartIndex + static_cast<int>(random() % 3);
    const testing_zoom::ZoomCase zc = testing_zoom::MakeZoomCase(random, index);
    for (int k = 0; k < 30; ++k) {
      const int64_t px = static_cast<int64_t>(random() % static_cast<uint32_t>(zc.width));
      const int64_t py = static_cast<int64_t>(random() % static_cast<uint32_t>(zc.height));
      const int64_t f = zc.zoom.repeat();
      const Selection want =
          PickAtMapPoint(zc.stage, px / f, int64_t{zc.stage.map_height} * 16 - 1 - py / f);
      const Selection got = PickAtZoomedPoint(zc.stage, px, py, zc.zoom, nullptr);
      ASSERT_EQ(got.selection_mode, want.selection_mode) << i;
      ASSERT_EQ(got.selected_object_kind, want.selected_object_kind) << i;
      ASSERT_EQ(got.selected_object_index, want.selected_object_index) << i;
      ASSERT_EQ(got.selected_cell_x, want.selected_cell_x) << i;
      ASSERT_EQ(got.selected_cell_y, want.selected_cell_y) << i;
    }
  }
}

TEST(PickAtZoomedPoint, PicksWhatItDrawsAndTheSameWithTheIndex) {
  std::mt19937 random(32);
  for (int i = 0; i < 500; ++i) {
    const testing_zoom::ZoomCase zc = testing_zoom::MakeZoomCase(random, i % 4);
    const BufferSize covered = MarkerPictureSize({zc.width, zc.height}, zc.zoom);
    const MarkerIndex markers(zc.stage, covered.width, covered.height);
    for (int k = 0; k < 30; ++k) {
      const int64_t px = static_cast<int64_t>(random() % static_cast<uint32_t>(zc.width));
      const int64_t py = static_cast<int64_t>(random() % static_cast<uint32_t>(zc.height));
      const Selection all = PickAtZoomedPoint(zc.stage, px, py, zc.zoom, nullptr);
      const Selection near = PickAtZoomedPoint(zc.stage, px, py, zc.zoom, &markers);
      ASSERT_EQ(near.selection_mode, all.selection_mode) << i << " at " << px << "," << py;
      ASSERT_EQ(near.selected_object_kind, all.selected_object_kind) << i;
      ASSERT_EQ(near.selected_object_index, all.selected_object_index) << i;
      ASSERT_EQ(near.selected_cell_x, all.selected_cell_x) << i;
      ASSERT_EQ(near.selected_cell_y, all.selected_cell_y) << i;
      // A pixel of a dot picks an object (maybe another over it), one drawn in no dot's colour
      // over the cell picks no object; pixels of cells are picked as their cells.
      if (all.selection_mode == kCellSelected) {
        const auto cell = ZoomedCellAt(px, py, zc.stage.map_width, zc.stage.map_height, zc.zoom);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->column, all.selected_cell_x);
        EXPECT_EQ(cell->row, all.selected_cell_y);
      }
    }
  }
}

TEST(PickAtZoomedPoint, EveryPixelOfADotPicksItsObject) {
  Stage stage = fixture::MakeBlankStage(30, 8);
  for (const int z : {1, 2, 4, 8}) {
    for (uint32_t x : {8u, 100u, 333u}) {
      stage.supplies = {SupplyRecord{.x = x, .y = 50}};
      const PicturePoint p = ZoomedObjectPoint(x, 50, stage.map_height, Step(z));
      const int half = DotHalfWidth(Step(z));
      for (int64_t dy = -half; dy <= half; ++dy) {
        for (int64_t dx = -half; dx <= half; ++dx) {
          const Selection got = PickAtZoomedPoint(stage, p.x + dx, p.y + dy, Step(z), nullptr);
          EXPECT_EQ(got.selection_mode, kObjectSelected) << z << " at " << dx << "," << dy;
        }
      }
    }
  }
}

}  // namespace
}  // namespace quillmere
