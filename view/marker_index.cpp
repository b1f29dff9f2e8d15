#include "view/marker_index.h"

#include "document/map_cell.h"
#include "document/object_kinds.h"

#include <algorithm>
#include <optional>
#include <span>

namespace quillmere {

namespace {

// Calls fn with each editable kind's tab and records (none for an absent array), in tab order.
template <typename Fn>
void ForEachKind(const Stage& stage, Fn&& fn) {
  ForEachObjectKind([&](auto kind) {
    using Record = typename decltype(kind)::Record;
    const auto& array = kind.ArrayOf(stage);
    fn(kind.tab, array ? std::span<const Record>(*array) : std::span<const Record>());
  });
}

template <typename Record>
std::pair<const void*, std::size_t> ArrayOf(const std::optional<std::vector<Record>>& array) {
  if (!array) return {nullptr, 0};
  return {array->data(), array->size()};
}

std::vector<std::pair<const void*, std::size_t>> ArraysOf(const Stage& stage) {
  std::vector<std::pair<const void*, std::size_t>> arrays;
  ForEachObjectKind([&](auto kind) { arrays.push_back(ArrayOf(kind.ArrayOf(stage))); });
  return arrays;
}

}  // namespace

MarkerIndex::MarkerIndex(const Stage& stage, int64_t picture_width, int64_t picture_height)
    : arrays_(ArraysOf(stage)) {
  if (picture_width <= 0 || picture_height <= 0) return;
  std::size_t count = 0;
  ForEachKind(stage, [&](ObjectTab, auto records) { count += records.size(); });
  // Tiles of 64 pixels, larger where a picture far larger than its objects would otherwise need
  // more tiles than there are objects.
  const int64_t most_tiles = std::max<int64_t>(static_cast<int64_t>(count), int64_t{1} << 16);
  for (;;) {
    columns_ = TileOf(picture_width + 6) + 1;
    rows_ = TileOf(picture_height + 6) + 1;
    if (columns_ <= most_tiles / rows_) break;
    tile_ *= 2;
  }
  const int64_t map_bottom = int64_t{stage.map_height} * kCellPixels;
  // The tile of a marker, or -1 when it lies too far from the picture to be seen or picked: its
  // square [x - 4, x + 4) x [y - 4, y + 4) misses the picture, and so do the 5 pixels around its
  // centre within which a click picks it.
  auto tile_of = [&](uint32_t px, uint32_t py) -> int64_t {
    const int64_t x = px;
    const int64_t y = map_bottom - int64_t{py};
    if (x + 6 <= 0 || x - 6 >= picture_width || y + 6 <= 0 || y - 6 >= picture_height) return -1;
    return TileOf(y) * columns_ + TileOf(x);
  };
  // Counted first, then placed: each tile keeps the drawing order.
  starts_.assign(static_cast<std::size_t>(columns_ * rows_) + 1, 0);
  ForEachKind(stage, [&](ObjectTab, auto records) {
    for (const auto& r : records) {
      const int64_t tile = tile_of(r.x, r.y);
      if (tile >= 0) ++starts_[static_cast<std::size_t>(tile) + 1];
    }
  });
  for (std::size_t t = 1; t < starts_.size(); ++t) starts_[t] += starts_[t - 1];
  keys_.resize(starts_.back());
  std::vector<uint32_t> next(starts_.begin(), starts_.end() - 1);
  ForEachKind(stage, [&](ObjectTab kind, auto records) {
    for (std::size_t i = 0; i < records.size(); ++i) {
      const int64_t tile = tile_of(records[i].x, records[i].y);
      if (tile >= 0) keys_[next[static_cast<std::size_t>(tile)]++] = MakeMarkerKey(kind, i);
    }
  });
}

void MarkerIndex::Find(int64_t left, int64_t top, int64_t right, int64_t bottom,
                       std::vector<MarkerKey>& keys) const {
  if (columns_ == 0 || left >= right || top >= bottom) return;
  // A square meets the part when x - 4 < right and x + 4 > left.
  const int64_t first_column = std::max<int64_t>(TileOf(left - 3), 0);
  const int64_t end_column = std::min<int64_t>(TileOf(right + 3) + 1, columns_);
  const int64_t first_row = std::max<int64_t>(TileOf(top - 3), 0);
  const int64_t end_row = std::min<int64_t>(TileOf(bottom + 3) + 1, rows_);
  if (first_column >= end_column || first_row >= end_row) return;
  const std::size_t before = keys.size();
  for (int64_t row = first_row; row < end_row; ++row) {
    // The tiles of a row are next to each other, so their keys are one run.
    const std::size_t from = starts_[static_cast<std::size_t>(row * columns_ + first_column)];
    const std::size_t to = starts_[static_cast<std::size_t>(row * columns_ + end_column)];
    keys.insert(keys.end(), keys_.begin() + static_cast<std::ptrdiff_t>(from),
                keys_.begin() + static_cast<std::ptrdiff_t>(to));
  }
  std::sort(keys.begin() + static_cast<std::ptrdiff_t>(before), keys.end());
}

bool MarkerIndex::MadeFrom(const Stage& stage) const { return arrays_ == ArraysOf(stage); }

}  // namespace quillmere
