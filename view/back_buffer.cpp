/*
 * Works out the picture's sides in 64 bits, so that cells times pixels cannot overflow, then
 * refuses a stage and view whose sides exceed an int.
 */
#include "view/back_buffer.h"

#include "document/map_cell.h"

#include <algorithm>
#include <limits>

namespace quillmere {

BufferSize BackBufferSize(const Stage& stage, int view_width, int view_height) {
  // A negative view side counts as 0. In a 400-pixel view a 10-cell map gives 400, and a 48-cell
  // map gives 768.
  return {std::max<int64_t>(int64_t{stage.map_width} * kCellPixels, std::max(view_width, 0)),
          std::max<int64_t>(int64_t{stage.map_height} * kCellPixels, std::max(view_height, 0))};
}

namespace {

constexpr int64_t kMaxSide = std::numeric_limits<int>::max();

bool FitsTheView(const Stage& stage, int view_width, int view_height) {
  const BufferSize size = BackBufferSize(stage, view_width, view_height);
  return size.width <= kMaxSide && size.height <= kMaxSide;
}

}  // namespace

Status CheckBackBufferSize(const Stage& stage, int view_width, int view_height) {
  if (FitsTheView(stage, view_width, view_height)) return {};
  return Error{.kind = ErrorKind::kMapTooLargeToScroll,
               .width = stage.map_width,
               .height = stage.map_height,
               .limit = kMaxSide};
}

}  // namespace quillmere
