// A 1-pixel horizontal or vertical line on a Surface, for pictures that tests draw themselves (the
// reference renderer's grid): from (x0, y0) to (x1, y1), the end point excluded, whichever way the
// line runs; a line of no length, or one that is neither horizontal nor vertical, draws nothing.
#pragma once

#include "view/surface.h"

#include <algorithm>
#include <cstdint>

namespace quillmere::fixture {

inline void DrawLine(Surface& s, int64_t x0, int64_t y0, int64_t x1, int64_t y1, Rgb colour) {
  // Ends far outside are moved to just outside, which keeps the visible pixels and the arithmetic
  // below from overflowing.
  auto near_x = [&](int64_t x) {
    return std::clamp<int64_t>(x, s.origin_x() - 2, s.origin_x() + s.width() + 2);
  };
  auto near_y = [&](int64_t y) {
    return std::clamp<int64_t>(y, s.origin_y() - 2, s.origin_y() + s.height() + 2);
  };
  if (y0 == y1) {
    if (y0 < s.origin_y() || y0 >= s.origin_y() + s.height()) return;
    x0 = near_x(x0);
    x1 = near_x(x1);
    if (x1 > x0) s.FillRect(x0, y0, x1, y0 + 1, colour);
    if (x1 < x0) s.FillRect(x1 + 1, y0, x0 + 1, y0 + 1, colour);
  } else if (x0 == x1) {
    if (x0 < s.origin_x() || x0 >= s.origin_x() + s.width()) return;
    y0 = near_y(y0);
    y1 = near_y(y1);
    if (y1 > y0) s.FillRect(x0, y0, x0 + 1, y1, colour);
    if (y1 < y0) s.FillRect(x0, y1 + 1, x0 + 1, y0 + 1, colour);
  }
}

}  // namespace quillmere::fixture
