#include "view/back_buffer.h"

#include "document/map_cell.h"
#include "document/text_format.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <limits>

namespace quillmere {

BufferSize BackBufferSize(const Stage& stage, int view_width, int view_height) {
  return {std::max<int64_t>(int64_t{stage.map_width} * kCellPixels, std::max(view_width, 0)),
          std::max<int64_t>(int64_t{stage.map_height} * kCellPixels, std::max(view_height, 0))};
}

namespace {

// The MiB a back buffer for this stage and view needs, when it is more than the program draws.
std::optional<long double> OversizedMiB(const Stage& stage, int view_width, int view_height) {
  const BufferSize size = BackBufferSize(stage, view_width, view_height);
  constexpr int64_t kMaxPixels = kMaxBackBufferBytes / 4;
  // Both sides are below 2^37, so the test divides rather than multiplies.
  if (size.width == 0 || size.height <= kMaxPixels / size.width) {
    if (size.width <= std::numeric_limits<int>::max() &&
        size.height <= std::numeric_limits<int>::max())
      return {};
  }
  // Long double holds the product of two numbers below 2^37 closely enough for a MiB count.
  const long double bytes =
      static_cast<long double>(size.width) * static_cast<long double>(size.height) * 4.0L;
  return std::ceil(bytes / static_cast<long double>(1 << 20));
}

}  // namespace

Status CheckBackBufferSize(const Stage& stage, int view_width, int view_height) {
  const std::optional<long double> mib = OversizedMiB(stage, view_width, view_height);
  if (!mib) return {};
  return Error{Format("The map of %" PRIu32 " x %" PRIu32
                      " cells needs a picture of %.0Lf MiB, more than the %" PRId64
                      " MiB the editor draws",
                      stage.map_width, stage.map_height, *mib, kMaxBackBufferBytes >> 20)};
}

Status CheckBackBufferSizeJapanese(const Stage& stage, int view_width, int view_height) {
  const std::optional<long double> mib = OversizedMiB(stage, view_width, view_height);
  if (!mib) return {};
  return Error{Format("%" PRIu32 " x %" PRIu32
                      " セルのマップの絵は %.0Lf MiB になり、エディターが描ける %" PRId64
                      " MiB を超えています",
                      stage.map_width, stage.map_height, *mib, kMaxBackBufferBytes >> 20)};
}

}  // namespace quillmere
