/*
 * Converts pixels and rectangles between the 16-pixel picture and the picture at a zoom step, and
 * works out picture sizes, scroll ranges and scroll positions from them. Nearly all of it rests on
 * one pair of conversions, SixteenPixelOf and ZoomedPixelOf, which multiply by the repeat factor
 * or by the span depending on whether the step is small. Picture rows run downward and map rows
 * upward, so a vertical value is flipped in 16-pixel units before it is scaled to a step, or after
 * it is scaled back. The functions keep no state, and sums are widened to 64 bits so that a large
 * map or a scroll position far outside the picture does not overflow.
 */
#include "view/zoom_step.h"

#include "document/coordinates.h"

#include <algorithm>
#include <climits>

namespace quillmere {

namespace {

constexpr int64_t kCell = kCellPixels;

// a / b rounded down, for b > 0.
constexpr int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
// a / b rounded up, for b > 0.
constexpr int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

// Indexed by the same step index as kCellPixelsOfStep, so both tables must keep the same order:
// index 2 is 4 pixels a cell and "1/4".
constexpr std::array<std::string_view, ZoomStep::kCount> kScaleTexts = {
    "1/16", "1/8", "1/4", "1/2", "1", "2", "4",
};

// The 16-pixel picture's pixels each pixel of the zoomed picture stands for, below 16.
int64_t SpanOf(ZoomStep zoom) { return kCell / zoom.cell_pixels(); }

}  // namespace

std::optional<ZoomStep> ZoomStep::FromCellPixels(int cell_pixels) {
  for (int i = 0; i < kCount; ++i) {
    if (kCellPixelsOfStep[static_cast<std::size_t>(i)] == cell_pixels) return FromIndex(i);
  }
  return std::nullopt;
}

// Compares the whole text exactly, so "2/1" or "1 " gives std::nullopt.
std::optional<ZoomStep> ZoomStep::FromScale(std::string_view scale) {
  for (int i = 0; i < kCount; ++i) {
    if (kScaleTexts[static_cast<std::size_t>(i)] == scale) return FromIndex(i);
  }
  return std::nullopt;
}

std::string ZoomStep::ScaleText() const {
  return std::string(kScaleTexts[static_cast<std::size_t>(index_)]);
}

// Below 16 the middle pixel of the span is taken: at 4 pixels a cell the span is 4, so pixel 3
// gives 3 * 4 + 2 = 14. ZoomedPixelOf(14) leads back to 3.
int64_t SixteenPixelOf(int64_t zoomed, ZoomStep zoom) {
  if (!zoom.Small()) return FloorDiv(zoomed, zoom.repeat());
  const int64_t span = SpanOf(zoom);
  return zoomed * span + span / 2;
}

// At the repeating steps this is the first of the repeated pixels: at 64 pixels a cell, pixel 5
// gives 20, the start of 20 to 23.
int64_t ZoomedPixelOf(int64_t sixteen, ZoomStep zoom) {
  if (!zoom.Small()) return sixteen * zoom.repeat();
  return FloorDiv(sixteen, SpanOf(zoom));
}

MapPoint ZoomedPictureToMapPoint(int64_t px, int64_t py, uint32_t map_height, ZoomStep zoom) {
  return MapPoint{SixteenPixelOf(px, zoom), FlipPixelRow(map_height, SixteenPixelOf(py, zoom))};
}

// Widens before adding, so a client point and a scroll position near the ends of int cannot
// overflow. The point is not checked against the view.
MapPoint ZoomedClickToMapPoint(const ViewRect& view, int px, int py, int hpos, int vpos,
                               uint32_t map_height, ZoomStep zoom) {
  return ZoomedPictureToMapPoint(int64_t{px} - view.left + hpos, int64_t{py} - view.top + vpos,
                                 map_height, zoom);
}

std::optional<CellPosition> ZoomedCellAt(int64_t px, int64_t py, uint32_t map_width,
                                         uint32_t map_height, ZoomStep zoom) {
  const int64_t z = zoom.cell_pixels();
  // Negative pixels must go before the divisions, which truncate toward zero: at 16 pixels a cell,
  // -5 / 16 is 0 and would pick column 0.
  if (px < 0 || py < 0) return std::nullopt;
  const int64_t column = px / z;
  const int64_t screen_row = py / z;
  if (column >= int64_t{map_width} || screen_row >= int64_t{map_height}) return std::nullopt;
  // The narrowing casts hold because both numbers were just checked against the map's size. In a
  // map 10 rows high at 4 pixels a cell, py = 9 is screen row 2, which is row 7 from the bottom.
  return CellPosition{static_cast<uint32_t>(column),
                      static_cast<uint32_t>(FlipRow(map_height, screen_row))};
}

PicturePoint ZoomedObjectPoint(uint32_t x, uint32_t y, uint32_t map_height, ZoomStep zoom) {
  return PicturePoint{ZoomedPixelOf(int64_t{x}, zoom),
                      ZoomedPixelOf(FlipPixelLine(map_height, y), zoom)};
}

// Rounds outward and does not clip, so the result may reach beyond the picture. At 4 pixels a
// cell, columns [10, 21) become [2, 6) and, widened by 6, [-4, 12).
PictureRect ZoomedReach(const PictureRect& sixteen, ZoomStep zoom) {
  if (!zoom.Small()) {
    const int64_t f = zoom.repeat();
    return PictureRect{sixteen.left * f, sixteen.top * f, sixteen.right * f, sixteen.bottom * f};
  }
  const int64_t span = SpanOf(zoom);
  return PictureRect{FloorDiv(sixteen.left, span) - kSmallStepReach,
                     FloorDiv(sixteen.top, span) - kSmallStepReach,
                     CeilDiv(sixteen.right, span) + kSmallStepReach,
                     CeilDiv(sixteen.bottom, span) + kSmallStepReach};
}

// At the repeating steps a pixel shown only in part counts whole: at 32 pixels a cell, [3, 9)
// gives [1, 5). Below 16 the multiplication is exact and needs no rounding.
PictureRect SixteenPixelPart(const PictureRect& zoomed, ZoomStep zoom) {
  if (!zoom.Small()) {
    const int64_t f = zoom.repeat();
    return PictureRect{FloorDiv(zoomed.left, f), FloorDiv(zoomed.top, f), CeilDiv(zoomed.right, f),
                       CeilDiv(zoomed.bottom, f)};
  }
  const int64_t span = SpanOf(zoom);
  return PictureRect{zoomed.left * span, zoomed.top * span, zoomed.right * span,
                     zoomed.bottom * span};
}

// right and top are exclusive, so adding 3 to them covers the last cell's 3 further cells: for
// column 2 alone, right is 3 and the edge lies at 6 * 16 = 96. The values are widened first, since
// bottom - 1 would wrap for the bottom row. The result is not clipped to the map.
PictureRect CellsReach(uint32_t left, uint32_t bottom, uint32_t right, uint32_t top,
                       uint32_t map_height) {
  // The largest sprite is 4 cells a side, drawn from its bottom-left cell (up to 3 cells to the
  // right and above it) or, dropped, reaching 1 cell below; a number's text is less than 2 cells
  // wide, and a flag dot spills 1 pixel to the right.
  return PictureRect{int64_t{left} * kCell, FlipRowLine(map_height, int64_t{top} + 3) * kCell,
                     (int64_t{right} + 3) * kCell,
                     FlipRowLine(map_height, int64_t{bottom} - 1) * kCell};
}

PictureRect MarkerReach(uint32_t x, uint32_t y, uint32_t map_height) {
  // The selected object's outline, 7 pixels either way, holds the marker's 4.
  const int64_t px = x;
  const int64_t py = FlipPixelLine(map_height, y);
  return PictureRect{px - 7, py - 7, px + 7, py + 7};
}

// A negative view extent counts as 0. The largest side, just under 2^32 cells at 64 pixels, stays
// below 2^38.
BufferSize ZoomedPictureSize(const Stage& stage, int view_width, int view_height, ZoomStep zoom) {
  const int64_t z = zoom.cell_pixels();
  return {std::max<int64_t>(int64_t{stage.map_width} * z, std::max(view_width, 0)),
          std::max<int64_t>(int64_t{stage.map_height} * z, std::max(view_height, 0))};
}

bool ZoomStepFits(const Stage& stage, int view_width, int view_height, ZoomStep zoom) {
  const BufferSize size = ZoomedPictureSize(stage, view_width, view_height, zoom);
  return size.width <= INT_MAX && size.height <= INT_MAX;
}

// 100 cells at 32 pixels in a view of 800 give 3200 - 800 - 1 = 2399. A map smaller than the view
// gives 0, never a negative maximum.
int ZoomedScrollMaximum(uint32_t map_cells, int view_pixels, ZoomStep zoom) {
  const int64_t extent = int64_t{map_cells} * zoom.cell_pixels() - view_pixels;
  const int64_t maximum = std::max<int64_t>(extent, 1) - 1;
  return static_cast<int>(std::min<int64_t>(maximum, INT_MAX));
}

namespace {

// The pixel at step to that holds the middle of pixel p at step from: floor((2p + 1) z' / (2 z)).
int64_t KeepPixel(int64_t p, ZoomStep from, ZoomStep to) {
  // Doubling both sides keeps the half pixel in integers. Pixel 100 at 16 pixels a cell becomes
  // 201 at 32, and at 4 it becomes 804 / 32 = 25, still in cell 6.
  return FloorDiv((2 * p + 1) * to.cell_pixels(), 2 * int64_t{from.cell_pixels()});
}

}  // namespace

// Adds the view offset to get a picture pixel, converts it and takes the same offset away again.
// With hpos 40 and view_x 60, going from 16 to 32 pixels turns pixel 100 into 201 and the position
// into 141. The result can be negative.
ScrollTarget ScrollKeepingPoint(ZoomStep from, int hpos, int vpos, int view_x, int view_y,
                                ZoomStep to) {
  ScrollTarget target;
  target.horizontal = KeepPixel(int64_t{hpos} + view_x, from, to) - view_x;
  target.vertical = KeepPixel(int64_t{vpos} + view_y, from, to) - view_y;
  return target;
}

ScrollTarget ScrollKeepingCentre(ZoomStep from, int hpos, int vpos, int view_width, int view_height,
                                 ZoomStep to) {
  return ScrollKeepingPoint(from, hpos, vpos, view_width / 2, view_height / 2, to);
}

ScrollTarget ZoomedCentreOnPoint(uint32_t x, uint32_t y, uint32_t map_height, int view_width,
                                 int view_height, ZoomStep zoom) {
  const PicturePoint p = ZoomedObjectPoint(x, y, map_height, zoom);
  return ScrollTarget{p.x - view_width / 2, p.y - view_height / 2};
}

ZoomStep LargestStepShowingWholeMap(const Stage& stage, int view_width, int view_height) {
  // Without this test a map with no cells would pass the loop's first comparison in that
  // direction, and an entirely empty one would get 64 pixels a cell.
  if (stage.map_width == 0 || stage.map_height == 0) return ZoomStep();
  // Goes from the largest step down, so the first that fits is the answer: 100 x 50 cells in a
  // view of 800 x 600 fit at 8 pixels, as 800 x 400.
  for (int i = ZoomStep::kCount - 1; i >= 0; --i) {
    const ZoomStep step = ZoomStep::FromIndex(i);
    const int64_t z = step.cell_pixels();
    if (int64_t{stage.map_width} * z <= view_width &&
        int64_t{stage.map_height} * z <= view_height) {
      return step;
    }
  }
  return ZoomStep::FromIndex(0);
}

}  // namespace quillmere
