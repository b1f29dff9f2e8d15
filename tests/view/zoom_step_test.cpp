// The zoom steps' arithmetic: the steps and their scales, the picture's size and scroll ranges at a
// step, the scroll positions that keep the cell under the pointer when the step changes, the step
// that shows the whole map, and the map point under a pixel.
#include "view/zoom_step.h"

#include "support/stage_builder.h"
#include "view/back_buffer.h"
#include "view/viewport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <string>

namespace quillmere {
namespace {

ZoomStep Step(int cell_pixels) { return *ZoomStep::FromCellPixels(cell_pixels); }

TEST(ZoomStep, SevenStepsFromOneToSixtyFourPixelsStartingAtSixteen) {
  EXPECT_EQ(ZoomStep().cell_pixels(), 16);
  const struct {
    int pixels;
    const char* scale;
  } steps[] = {{1, "1/16"}, {2, "1/8"}, {4, "1/4"}, {8, "1/2"}, {16, "1"}, {32, "2"}, {64, "4"}};
  int index = 0;
  for (const auto& s : steps) {
    const ZoomStep step = ZoomStep::FromIndex(index++);
    EXPECT_EQ(step.cell_pixels(), s.pixels);
    EXPECT_EQ(step.ScaleText(), s.scale);
    EXPECT_EQ(ZoomStep::FromScale(s.scale), step);
    EXPECT_EQ(ZoomStep::FromCellPixels(s.pixels), step);
  }
  for (const char* wrong : {"", "0", "3", "1/3", "1/1", "8", "1/32", " 1", "2.0", "01"}) {
    EXPECT_FALSE(ZoomStep::FromScale(wrong).has_value()) << wrong;
  }
  for (const int wrong : {0, 3, 12, 128, -16}) EXPECT_FALSE(ZoomStep::FromCellPixels(wrong));
  // In and out stop at the ends.
  EXPECT_EQ(Step(1).Out(), Step(1));
  EXPECT_EQ(Step(64).In(), Step(64));
  EXPECT_EQ(Step(16).In(), Step(32));
  EXPECT_EQ(Step(16).Out(), Step(8));
  EXPECT_EQ(ZoomStep::FromIndex(-3), Step(1));
  EXPECT_EQ(ZoomStep::FromIndex(99), Step(64));
}

TEST(ZoomedPictureSize, IsTheMapAtTheStepOrTheViewWhicheverIsLarger) {
  Stage stage = fixture::MakeBlankStage(100, 30);
  EXPECT_EQ(ZoomedPictureSize(stage, 466, 240, Step(16)).width,
            BackBufferSize(stage, 466, 240).width);
  EXPECT_EQ(ZoomedPictureSize(stage, 466, 240, Step(16)).height,
            BackBufferSize(stage, 466, 240).height);
  EXPECT_EQ(ZoomedPictureSize(stage, 466, 240, Step(1)).width, 466);
  EXPECT_EQ(ZoomedPictureSize(stage, 466, 240, Step(1)).height, 240);
  EXPECT_EQ(ZoomedPictureSize(stage, 466, 240, Step(8)).width, 800);
  EXPECT_EQ(ZoomedPictureSize(stage, 466, 240, Step(8)).height, 240);
  EXPECT_EQ(ZoomedPictureSize(stage, 466, 240, Step(64)).width, 6400);
  EXPECT_EQ(ZoomedPictureSize(stage, 466, 240, Step(64)).height, 1920);
  // 2^25 cells at 64 pixels is 2^31 pixels: too many for a scroll position.
  stage.map_width = 1u << 25;
  EXPECT_TRUE(ZoomStepFits(stage, 466, 240, Step(32)));
  EXPECT_FALSE(ZoomStepFits(stage, 466, 240, Step(64)));
  stage.map_width = (1u << 25) - 1;
  EXPECT_TRUE(ZoomStepFits(stage, 466, 240, Step(64)));
}

struct MaximumCase {
  uint32_t cells;
  int view;
  int cell_pixels;
  int maximum;
};

TEST(ZoomedScrollMaximum, IsTheRangeFormulaAtTheZoomedSize) {
  const MaximumCase cases[] = {
      {100, 466, 1, 0},                 // 100 pixels in a 466-pixel view
      {466, 466, 1, 0},                 // exactly the view
      {467, 466, 1, 0},                 // one pixel more: max(1, 1) - 1
      {500, 466, 1, 33},                // 34 pixels more
      {100, 466, 8, 333},               // 800 - 466 - 1
      {100, 466, 64, 5933},             // 6400 - 466 - 1
      {0x04000000u, 0, 32, INT_MAX},    // 2^31 pixels: exactly INT_MAX
      {0xFFFFFFFFu, 466, 64, INT_MAX},  // capped
      {0, 466, 64, 0},                  // no map
  };
  for (const MaximumCase& c : cases) {
    EXPECT_EQ(ZoomedScrollMaximum(c.cells, c.view, Step(c.cell_pixels)), c.maximum)
        << c.cells << " cells at " << c.cell_pixels << " pixels, view " << c.view;
  }
  // At 16 pixels a cell it is the window's range.
  for (const uint32_t cells : {0u, 10u, 25u, 29u, 30u, 1000u, 0x08000000u, 0xFFFFFFFFu}) {
    for (const int view : {0, 1, 399, 400, 466, 1280}) {
      EXPECT_EQ(ZoomedScrollMaximum(cells, view, Step(16)), ScrollMaximum(cells, view));
    }
  }
}

// The cell under a view pixel at a step and scroll positions, found the way the test counts: the
// pixel's picture position divided by the cell's pixels.
struct Cell {
  int64_t column, screen_row;
  bool operator==(const Cell&) const = default;
};
Cell CellUnder(int hpos, int vpos, int view_x, int view_y, ZoomStep step) {
  const int64_t z = step.cell_pixels();
  return {(int64_t{hpos} + view_x) / z, (int64_t{vpos} + view_y) / z};
}

TEST(ScrollKeepingPoint, KeepsTheCellUnderThePointerAtEveryPairOfSteps) {
  // Places of the pointer in a 1280 x 800 view, and scroll positions at the first step.
  const struct {
    int hpos, vpos, view_x, view_y;
  } places[] = {{0, 0, 0, 0},        {0, 0, 1279, 799},   {5000, 3000, 640, 400},
                {137, 911, 13, 777}, {40000, 9000, 1, 1}, {12345, 678, 1000, 23}};
  for (int from = 0; from < ZoomStep::kCount; ++from) {
    for (int to = 0; to < ZoomStep::kCount; ++to) {
      const ZoomStep a = ZoomStep::FromIndex(from), b = ZoomStep::FromIndex(to);
      for (const auto& p : places) {
        const ScrollTarget target = ScrollKeepingPoint(a, p.hpos, p.vpos, p.view_x, p.view_y, b);
        // The new positions are whole pixels; the pointer's pixel at the new step lies in the
        // cell it lay in at the old one.
        const Cell before = CellUnder(p.hpos, p.vpos, p.view_x, p.view_y, a);
        const Cell after = {(target.horizontal + p.view_x) / b.cell_pixels(),
                            (target.vertical + p.view_y) / b.cell_pixels()};
        EXPECT_EQ(before, after) << a.cell_pixels() << " -> " << b.cell_pixels() << " at " << p.hpos
                                 << "," << p.vpos << " + " << p.view_x << "," << p.view_y;
        // And the map point under it moves by less than a pixel of the coarser step.
        const int64_t coarse = 16 / std::min(a.cell_pixels(), b.cell_pixels());
        const MapPoint was = ZoomedPictureToMapPoint(int64_t{p.hpos} + p.view_x,
                                                     int64_t{p.vpos} + p.view_y, 100000, a);
        const MapPoint now = ZoomedPictureToMapPoint(target.horizontal + p.view_x,
                                                     target.vertical + p.view_y, 100000, b);
        EXPECT_LE(std::abs(was.x - now.x), std::max<int64_t>(coarse, 1));
        EXPECT_LE(std::abs(was.y - now.y), std::max<int64_t>(coarse, 1));
      }
    }
  }
}

TEST(ScrollKeepingPoint, ComesBackToThePlaceAfterZoomingInAndOut) {
  // In from 16 to 64 and back: the positions are those of the start.
  for (const int hpos : {0, 1, 15, 16, 1000, 65535}) {
    const ScrollTarget in = ScrollKeepingPoint(Step(16), hpos, hpos, 300, 200, Step(64));
    const ScrollTarget out = ScrollKeepingPoint(Step(64), static_cast<int>(in.horizontal),
                                                static_cast<int>(in.vertical), 300, 200, Step(16));
    EXPECT_EQ(out.horizontal, hpos);
    EXPECT_EQ(out.vertical, hpos);
  }
}

TEST(ScrollKeepingCentre, IsThePointerKeptAtTheViewsMiddle) {
  const ScrollTarget centre = ScrollKeepingCentre(Step(16), 1000, 500, 467, 241, Step(32));
  const ScrollTarget point = ScrollKeepingPoint(Step(16), 1000, 500, 233, 120, Step(32));
  EXPECT_EQ(centre.horizontal, point.horizontal);
  EXPECT_EQ(centre.vertical, point.vertical);
  // The pixel at the middle, 1233 at 16 pixels, is pixels 2466 and 2467 at 32: the middle of the
  // old pixel is the new pixel 2467.
  EXPECT_EQ(centre.horizontal, 2467 - 233);
}

TEST(ZoomedCentreOnPoint, IsTheWindowsCentringAtSixteenAndScaledElsewhere) {
  std::mt19937 random(7);
  for (int i = 0; i < 200; ++i) {
    const uint32_t x = random() % 100000, y = random() % 100000, h = random() % 10000;
    const int w = static_cast<int>(random() % 2000), vh = static_cast<int>(random() % 2000);
    const ScrollTarget expected = CentreOnPoint(x, y, h, w, vh);
    const ScrollTarget got = ZoomedCentreOnPoint(x, y, h, w, vh, Step(16));
    EXPECT_EQ(got.horizontal, expected.horizontal);
    EXPECT_EQ(got.vertical, expected.vertical);
  }
  // An object at (200, 40) of a 10-cell-high map is at (400, 240) of the 32-pixel picture and at
  // (12, 7) of the 1-pixel one (160 - 40 = 120 sixteen-pixel rows, 7.5 rounded down).
  EXPECT_EQ(ZoomedCentreOnPoint(200, 40, 10, 100, 50, Step(32)).horizontal, 400 - 50);
  EXPECT_EQ(ZoomedCentreOnPoint(200, 40, 10, 100, 50, Step(32)).vertical, 240 - 25);
  EXPECT_EQ(ZoomedCentreOnPoint(200, 40, 10, 100, 50, Step(1)).horizontal, 12 - 50);
  EXPECT_EQ(ZoomedCentreOnPoint(200, 40, 10, 100, 50, Step(1)).vertical, 7 - 25);
}

struct FitCase {
  uint32_t width, height;
  int view_width, view_height;
  int cell_pixels;
};

TEST(LargestStepShowingWholeMap, IsTheLargestStepAtWhichTheMapFits) {
  const FitCase cases[] = {
      {7, 3, 466, 240, 64},        // 448 x 192
      {8, 3, 466, 240, 32},        // 512 does not fit across
      {29, 15, 466, 240, 16},      // exactly 464 x 240
      {30, 15, 466, 240, 8},       //
      {48, 20, 466, 240, 8},       // the demo stage
      {1200, 200, 1280, 800, 1},   // 1200 x 200 at one pixel
      {1200, 200, 466, 240, 1},    // fits at none: the smallest step
      {4096, 1024, 1280, 800, 1},  //
      {0, 5, 466, 240, 16},        // no cells: the start
      {5, 0, 466, 240, 16},
  };
  for (const FitCase& c : cases) {
    Stage stage;
    stage.map_width = c.width;
    stage.map_height = c.height;
    EXPECT_EQ(LargestStepShowingWholeMap(stage, c.view_width, c.view_height).cell_pixels(),
              c.cell_pixels)
        << c.width << " x " << c.height << " in " << c.view_width << " x " << c.view_height;
  }
}

TEST(ZoomedClickToMapPoint, IsTheWindowsClickAtSixteenAndTheMiddleOfThePixelBelow) {
  const ViewRect view{312, 63, 778, 303};
  std::mt19937 random(11);
  for (int i = 0; i < 300; ++i) {
    const int px = view.left + static_cast<int>(random() % 466);
    const int py = view.top + static_cast<int>(random() % 240);
    const int hpos = static_cast<int>(random() % 5000), vpos = static_cast<int>(random() % 5000);
    const uint32_t h = random() % 1000;
    const MapPoint expected = ClickToMapPoint(view, px, py, hpos, vpos, h);
    const MapPoint got = ZoomedClickToMapPoint(view, px, py, hpos, vpos, h, Step(16));
    EXPECT_EQ(got.x, expected.x);
    EXPECT_EQ(got.y, expected.y);
  }
  // At 32 pixels picture pixels 20 and 21 show map pixel 10; at 4, picture pixel 5 stands for map
  // pixels 20..23, of which the point is 22; a 10-cell map's rows count up from pixel 159.
  EXPECT_EQ(ZoomedPictureToMapPoint(21, 0, 10, Step(32)).x, 10);
  EXPECT_EQ(ZoomedPictureToMapPoint(21, 0, 10, Step(32)).y, 159);
  EXPECT_EQ(ZoomedPictureToMapPoint(5, 5, 10, Step(4)).x, 22);
  EXPECT_EQ(ZoomedPictureToMapPoint(5, 5, 10, Step(4)).y, 159 - 22);
  EXPECT_EQ(ZoomedPictureToMapPoint(-1, -1, 10, Step(1)).x, -8);
}

TEST(ZoomedCellAt, IsTheCellWhoseSquareHoldsThePixel) {
  for (int i = 0; i < ZoomStep::kCount; ++i) {
    const ZoomStep step = ZoomStep::FromIndex(i);
    const int64_t z = step.cell_pixels();
    // A 5 x 3 map: the cell (4, 0) is the bottom-right one.
    EXPECT_EQ(ZoomedCellAt(4 * z, 2 * z, 5, 3, step), (CellPosition{4, 0}));
    EXPECT_EQ(ZoomedCellAt(5 * z - 1, 3 * z - 1, 5, 3, step), (CellPosition{4, 0}));
    EXPECT_EQ(ZoomedCellAt(0, 0, 5, 3, step), (CellPosition{0, 2}));
    EXPECT_FALSE(ZoomedCellAt(5 * z, 0, 5, 3, step));
    EXPECT_FALSE(ZoomedCellAt(0, 3 * z, 5, 3, step));
    EXPECT_FALSE(ZoomedCellAt(-1, 0, 5, 3, step));
  }
}

TEST(CellsReach, HoldsTheBoxSpritesAndTextsACellChangeRedraws) {
  // A cell at (2, 1) of a 10-row map is the square (32, 128) - (48, 144); a 4 x 4 sprite from it
  // reaches to x 96 and three cells up, a dropped one a cell down.
  const PictureRect r = CellsReach(2, 1, 3, 2, 10);
  EXPECT_EQ(r.left, 32);
  EXPECT_EQ(r.right, 96);
  EXPECT_EQ(r.top, 128 - 48);
  EXPECT_EQ(r.bottom, 160);
  // At 1 pixel a cell, the reach is scaled and widened for the dots and outlines.
  const PictureRect small = ZoomedReach(r, Step(1));
  EXPECT_EQ(small.left, 2 - kSmallStepReach);
  EXPECT_EQ(small.right, 6 + kSmallStepReach);
  const PictureRect large = ZoomedReach(r, Step(64));
  EXPECT_EQ(large.left, 128);
  EXPECT_EQ(large.bottom, 640);
}

}  // namespace
}  // namespace quillmere
