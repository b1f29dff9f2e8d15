// Scroll-bar arithmetic, the view's click transform and picking: the window's handlers call these,
// tests reach them directly.
#pragma once

#include "document/selection.h"
#include "document/stage.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace quillmere {

// One scroll bar: range [minimum, maximum], page size and position.
struct ScrollBarState {
  int minimum = 0;
  int maximum = 0;
  int page = 1;
  int position = 0;
  // The highest position the bar can hold: maximum - (page - 1). A page size below 1 counts as 1,
  // and the limit never falls below the minimum.
  int limit() const {
    const int64_t page_in_effect = page < 1 ? 1 : page;
    const int64_t highest = int64_t{maximum} - (page_in_effect - 1);
    return highest < minimum ? minimum : static_cast<int>(highest);
  }
};

// Scroll request codes.
enum ScrollRequest : int {
  kLineUp = 0,
  kLineDown = 1,
  kPageUp = 2,
  kPageDown = 3,
  kThumbPosition = 4,
  kThumbTrack = 5,
  kToTop = 6,
  kToBottom = 7,
  kEndScroll = 8,
};

// The range maximum for a map dimension in cells and the view's extent in pixels:
// max(cells x 16 - view, 1) - 1, computed in 64 bits and capped at INT_MAX for a huge map.
int ScrollMaximum(uint32_t map_cells, int view_pixels);

// A position brought into [minimum, limit] (the nearer end when outside).
int ClampScrollPosition(const ScrollBarState& bar, int64_t position);

// The new position for a scroll request: line and page steps, the thumb position for codes 4 and 5,
// the ends for 6 and 7; codes 8 and above (end of scrolling) and unknown codes leave it unchanged.
// The result always lies in [minimum, limit].
int NewScrollPosition(const ScrollBarState& bar, int request, int thumb_position);

// The view rectangle in client coordinates: [left, right) x [top, bottom).
struct ViewRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
};

// True when the client point lies in the view: left <= px < right and top <= py < bottom.
bool PointInView(const ViewRect& view, int px, int py);

// A point of the map in object coordinates: x from the left edge, y upward from the bottom edge.
// Points outside the map (negative, or beyond its cells) are representable.
struct MapPoint {
  int64_t x = 0;
  int64_t y = 0;
};

// The map point under a client point of the view with scroll positions hpos, vpos:
// X = px - left + hpos, Y = 16 map_height - 1 - (py - top + vpos), in 64 bits.
MapPoint ClickToMapPoint(const ViewRect& view, int px, int py, int hpos, int vpos,
                         uint32_t map_height);

// Tests the objects in the order Boss, Spcobj, Foe, EventPoint, Supply (records in index order); a
// record at (x, y) is hit when (x - X)^2 + (y - Y)^2 <= 25 and the first hit wins (mode 2). Without
// a hit, the cell (X / 16, Y / 16) (mode 1), unless the point lies beyond the map's cells (X < 0,
// Y < 0, X / 16 >= map_width or Y / 16 >= map_height): then nothing is selected (mode 0).
Selection PickAtMapPoint(const Stage& stage, int64_t x, int64_t y);
// The same, testing only the objects near the point; markers must have been made from the stage
// as it stands (MarkerIndex::MadeFrom, and no record moved since).
class MarkerIndex;
Selection PickAtMapPoint(const Stage& stage, int64_t x, int64_t y, const MarkerIndex* markers);

// The position (x, y) of an object.
struct ObjectPoint {
  uint32_t x = 0;
  uint32_t y = 0;
};
// The position of object index of an editable kind; std::nullopt when it does not exist (absent
// array, index beyond it, or another tab).
std::optional<ObjectPoint> ObjectPositionOf(const Stage& stage, ObjectTab kind, std::size_t index);

// The scroll positions that put a map point in the middle of the view, before the bars clamp them:
// horizontal x - view_width / 2, vertical 16 map_height - y - view_height / 2 (halves truncated),
// in 64 bits. Pass each through ClampScrollPosition with its bar.
struct ScrollTarget {
  int64_t horizontal = 0;
  int64_t vertical = 0;
};
ScrollTarget CentreOnPoint(uint32_t x, uint32_t y, uint32_t map_height, int view_width,
                           int view_height);

}  // namespace quillmere
