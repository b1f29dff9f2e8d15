// Scroll-bar arithmetic and picking: the window's handlers call these, tests reach them directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "document/selection.h"
#include "document/stage.h"

namespace quillmere {

// One scroll bar: range [minimum, maximum], page size and position.
struct ScrollBarState {
  int minimum = 0;
  int maximum = 0;
  int page = 1;
  int position = 0;
  // The highest position the bar can hold: maximum - (page - 1).
  int limit() const { return maximum - (page - 1); }
};

// Scroll request codes.
enum ScrollRequest : int {
  kLineUp = 0, kLineDown = 1, kPageUp = 2, kPageDown = 3, kThumbPosition = 4, kThumbTrack = 5,
  kToTop = 6, kToBottom = 7, kEndScroll = 8,
};

// The range maximum for a map dimension in cells and the view's extent in pixels:
// max(cells x 16 - view, 1) - 1.
int ScrollMaximum(uint32_t map_cells, int view_pixels);

// A position brought into [minimum, limit].
int ClampScrollPosition(const ScrollBarState& bar, int64_t position);

// The new position for a scroll request (codes 8 and above leave it unchanged).
int NewScrollPosition(const ScrollBarState& bar, int request, int thumb_position);

// Tests the objects in the order Boss, Spcobj, Foe, EventPoint, Supply (records in index order, hit
// within 5 pixels); else the cell under the point; a point beyond the map's cells selects nothing.
Selection PickAtMapPoint(const Stage& stage, int64_t x, int64_t y);

// The position (x, y) of object index of kind (ObjectTab 0..4), or std::nullopt when it does not
// exist.
struct ObjectPoint {
  uint32_t x = 0;
  uint32_t y = 0;
};
std::optional<ObjectPoint> ObjectPositionOf(const Stage& stage, int kind, std::size_t index);

}  // namespace quillmere
