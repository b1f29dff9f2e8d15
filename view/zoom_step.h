// The zoom steps of the map view: a cell drawn at 1, 2, 4, 8, 16 (the start), 32 or 64 pixels, and
// the arithmetic between the picture at a step and the map: points, rectangles, the picture's size
// and its scroll ranges, the scroll positions that keep a point of the map under the pointer, and
// the largest step at which the whole map fits a view.
#pragma once

#include "document/cell_position.h"
#include "document/map_cell.h"
#include "document/stage.h"
#include "view/back_buffer.h"
#include "view/surface.h"
#include "view/viewport.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillmere {

class ZoomStep {
 public:
  static constexpr int kCount = 7;
  // The pixels a cell is drawn at, by step index.
  static constexpr std::array<int, kCount> kCellPixelsOfStep = {1, 2, 4, 8, 16, 32, 64};
  // The index of 16 pixels a cell.
  static constexpr int kStartIndex = 4;

  // 16 pixels a cell, the view as it starts.
  constexpr ZoomStep() = default;
  // The step of an index from 0 (1 pixel a cell) to 6 (64 pixels); an index outside is brought to
  // the nearer end.
  static constexpr ZoomStep FromIndex(int index) {
    ZoomStep step;
    step.index_ = index < 0 ? 0 : index >= kCount ? kCount - 1 : index;
    return step;
  }
  // The step whose cells have this many pixels; std::nullopt for any other number.
  static std::optional<ZoomStep> FromCellPixels(int cell_pixels);
  // The step of a scale as the command line writes it, relative to 16 pixels a cell: "1/16",
  // "1/8", "1/4", "1/2", "1", "2" or "4"; std::nullopt for any other text.
  static std::optional<ZoomStep> FromScale(std::string_view scale);

  constexpr int index() const { return index_; }
  constexpr int cell_pixels() const { return kCellPixelsOfStep[static_cast<std::size_t>(index_)]; }
  // The scale relative to 16 pixels a cell, as FromScale reads it.
  std::string ScaleText() const;
  // Whether the picture is the 16-pixel picture itself, or its pixels repeated (32 and 64).
  constexpr bool DrawsAtSixteen() const { return index_ == kStartIndex; }
  constexpr bool Repeats() const { return index_ > kStartIndex; }
  // Below 16 pixels a cell: each cell drawn in one colour.
  constexpr bool Small() const { return index_ < kStartIndex; }
  // How often each pixel of the 16-pixel picture is repeated across and down (32 and 64 pixels a
  // cell), 1 otherwise.
  constexpr int repeat() const { return Repeats() ? cell_pixels() / kCellPixels : 1; }

  // The next step in (larger) or out (smaller); the same step at either end.
  constexpr ZoomStep In() const { return FromIndex(index_ + 1); }
  constexpr ZoomStep Out() const { return FromIndex(index_ - 1); }

  constexpr bool operator==(const ZoomStep&) const = default;

 private:
  int index_ = kStartIndex;
};

// --- Points and rectangles -------------------------------------------------------------------
// The picture at a step has its origin at the map's top-left corner like the 16-pixel picture:
// cell (c, r) covers the square of cell_pixels whose top-left is (c z, (map_height - 1 - r) z).

// The pixel of the 16-pixel picture whose point of the map a pixel of the zoomed picture shows:
// the pixel it repeats at 32 and 64 pixels a cell, the pixel in the middle of the square it stands
// for below 16 (p 16 / z + 8 / z), itself at 16. Floors for negative coordinates.
int64_t SixteenPixelOf(int64_t zoomed, ZoomStep zoom);
// The pixel of the zoomed picture that shows the 16-pixel picture's pixel: floor(p z / 16).
int64_t ZoomedPixelOf(int64_t sixteen, ZoomStep zoom);

// The map point under a pixel of the zoomed picture, in object coordinates (x from the map's left
// edge, y upward from its bottom edge): x = SixteenPixelOf(px), y = 16 map_height - 1 -
// SixteenPixelOf(py). At 16 pixels a cell this is ClickToMapPoint's point.
MapPoint ZoomedPictureToMapPoint(int64_t px, int64_t py, uint32_t map_height, ZoomStep zoom);
// The map point under a client point of the view with scroll positions hpos, vpos at a step:
// ZoomedPictureToMapPoint(px - left + hpos, py - top + vpos). At 16 pixels ClickToMapPoint.
MapPoint ZoomedClickToMapPoint(const ViewRect& view, int px, int py, int hpos, int vpos,
                               uint32_t map_height, ZoomStep zoom);
// The cell under a pixel of the zoomed picture, at every step the cell whose square holds it:
// column floor(px / z), row map_height - 1 - floor(py / z) counted from the bottom; std::nullopt
// beyond the map's cells.
std::optional<CellPosition> ZoomedCellAt(int64_t px, int64_t py, uint32_t map_width,
                                         uint32_t map_height, ZoomStep zoom);
// The pixel of the zoomed picture at which an object at (x, y) is drawn: its marker's centre at
// 16 pixels and above (at 32 and 64 the corner the repeated marker is centred on), its dot's middle
// pixel below.
struct PicturePoint {
  int64_t x = 0;
  int64_t y = 0;
};
PicturePoint ZoomedObjectPoint(uint32_t x, uint32_t y, uint32_t map_height, ZoomStep zoom);

// The part of the zoomed picture that holds every pixel whose colour depends on the pixels of the
// 16-pixel picture in rect, and on what the stage holds there: rect scaled outward, and below 16
// pixels a cell widened by kSmallStepReach for the dots and the selection's outlines, which are
// drawn at a fixed size there. A change that changes no pixel of the 16-pixel picture outside rect
// changes no pixel of the zoomed picture outside this.
inline constexpr int64_t kSmallStepReach = 6;
PictureRect ZoomedReach(const PictureRect& sixteen, ZoomStep zoom);
// The part of the 16-pixel picture a part of the zoomed picture shows (its pixels scaled outward).
PictureRect SixteenPixelPart(const PictureRect& zoomed, ZoomStep zoom);

// The part of the 16-pixel picture whose pixels a change of the words of the cells in columns
// [left, right) and rows [bottom, top) (row 0 the bottom row) can change, on any grid: the cells,
// and to their right, above and below them as far as a box sprite or a box's number, a flag dot and
// a moving cell's outline reach.
PictureRect CellsReach(uint32_t left, uint32_t bottom, uint32_t right, uint32_t top,
                       uint32_t map_height);
// The part of the 16-pixel picture a marker of an object at (x, y) covers, with the picking
// distance and the selected object's outline around it.
PictureRect MarkerReach(uint32_t x, uint32_t y, uint32_t map_height);

// --- The picture's size and the scroll bars --------------------------------------------------

// The size of the picture at a step: max(map_width z, view width) x max(map_height z, view
// height), in 64 bits. At 16 pixels BackBufferSize.
BufferSize ZoomedPictureSize(const Stage& stage, int view_width, int view_height, ZoomStep zoom);
// Whether both sides of that picture are below 2^31 pixels, so its scroll positions count in an
// int; at 16 pixels CheckBackBufferSize's answer.
bool ZoomStepFits(const Stage& stage, int view_width, int view_height, ZoomStep zoom);
// A scroll bar's range maximum at a step: max(cells z - view, 1) - 1, computed in 64 bits and
// capped at INT_MAX. At 16 pixels ScrollMaximum.
int ZoomedScrollMaximum(uint32_t map_cells, int view_pixels, ZoomStep zoom);

// The scroll positions, before the bars clamp them, that keep the point of the map under the view
// pixel (view_x, view_y) (counted from the view's top-left corner) under the same view pixel when
// the view changes from step from to step to with the scroll positions hpos, vpos: the pixel at the
// new step that holds the middle of the old pixel. The cell under the pointer stays under it
// whenever the bars can hold the positions. Pass each through ClampScrollPosition with its bar's
// range at the new step.
ScrollTarget ScrollKeepingPoint(ZoomStep from, int hpos, int vpos, int view_x, int view_y,
                                ZoomStep to);
// The same about the view's centre (view_width / 2, view_height / 2).
ScrollTarget ScrollKeepingCentre(ZoomStep from, int hpos, int vpos, int view_width, int view_height,
                                 ZoomStep to);
// The scroll positions that put a map point (object coordinates) in the middle of the view at a
// step, before the bars clamp them. At 16 pixels CentreOnPoint.
ScrollTarget ZoomedCentreOnPoint(uint32_t x, uint32_t y, uint32_t map_height, int view_width,
                                 int view_height, ZoomStep zoom);

// The largest step at which the whole map fits a view of this size (map_width z <= view width and
// map_height z <= view height); the smallest step when it fits at none. A map without cells (0 in
// either direction) fits at every step: 16 pixels, the start.
ZoomStep LargestStepShowingWholeMap(const Stage& stage, int view_width, int view_height);

}  // namespace quillmere
