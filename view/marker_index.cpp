#include "view/marker_index.h"

#include "document/map_cell.h"
#include "document/object_kinds.h"

#include <algorithm>
#include <optional>

namespace quillmere {

namespace {

// Calls fn with each editable kind's tab and records (none for an absent array), in tab order.
template <typename Fn>
void ForEachKind(const Stage& stage, Fn&& fn) {
  ForEachObjectKind([&](auto kind) {
    using Record = typename decltype(kind)::Record;
    static const RecordArray<Record> kNone;
    const auto& array = kind.ArrayOf(stage);
    fn(kind.tab, array ? *array : kNone);
  });
}

template <typename Record>
std::pair<const void*, std::size_t> ArrayOf(const std::optional<RecordArray<Record>>& array) {
  if (!array) return {nullptr, 0};
  return {array->storage_id(), array->size()};
}

std::array<std::pair<const void*, std::size_t>, kObjectKindCount> ArraysOf(const Stage& stage) {
  std::array<std::pair<const void*, std::size_t>, kObjectKindCount> arrays{};
  ForEachObjectKind([&](auto kind) {
    arrays[static_cast<std::size_t>(kind.tab)] = ArrayOf(kind.ArrayOf(stage));
  });
  return arrays;
}

std::size_t CountOf(const Stage& stage, ObjectTab kind) {
  return VisitObjectKind(kind, std::size_t{0}, [&](auto k) -> std::size_t {
    const auto& records = k.ArrayOf(stage);
    return records ? records->size() : 0;
  });
}

}  // namespace

MarkerIndex::MarkerIndex(const Stage& stage, int64_t picture_width, int64_t picture_height)
    : picture_width_(std::max<int64_t>(picture_width, 0)),
      picture_height_(std::max<int64_t>(picture_height, 0)),
      map_bottom_(int64_t{stage.map_height} * kCellPixels),
      arrays_(ArraysOf(stage)) {
  if (picture_width <= 0 || picture_height <= 0) return;
  std::size_t count = 0;
  ForEachKind(stage, [&](ObjectTab, const auto& records) { count += records.size(); });
  // Tiles of 64 pixels, larger where a picture far larger than its objects would otherwise need
  // more tiles than there are objects.
  const int64_t most_tiles = std::max<int64_t>(static_cast<int64_t>(count), int64_t{1} << 16);
  for (;;) {
    columns_ = TileOf(picture_width + 6) + 1;
    rows_ = TileOf(picture_height + 6) + 1;
    if (columns_ <= most_tiles / rows_) break;
    tile_ *= 2;
  }
  // Counted first, then placed: each tile keeps the drawing order.
  starts_.assign(static_cast<std::size_t>(columns_ * rows_) + 1, 0);
  ForEachKind(stage, [&](ObjectTab, const auto& records) {
    for (const auto& r : records) {
      const int64_t tile = TileAt(r.x, r.y);
      if (tile >= 0) ++starts_[static_cast<std::size_t>(tile) + 1];
    }
  });
  for (std::size_t t = 1; t < starts_.size(); ++t) starts_[t] += starts_[t - 1];
  keys_.resize(starts_.back());
  places_.resize(starts_.back());
  count_ = keys_.size();
  std::vector<uint32_t> next(starts_.begin(), starts_.end() - 1);
  ForEachKind(stage, [&](ObjectTab kind, const auto& records) {
    std::size_t i = 0;
    for (const auto& r : records) {
      const int64_t tile = TileAt(r.x, r.y);
      if (tile >= 0) {
        const uint32_t at = next[static_cast<std::size_t>(tile)]++;
        keys_[at] = MakeMarkerKey(kind, i);
        places_[at] = MarkerPlace{r.x, r.y};
      }
      ++i;
    }
  });
}

int64_t MarkerIndex::TileAt(uint32_t px, uint32_t py) const {
  // Its square [x - 4, x + 4) x [y - 4, y + 4) misses the picture, and so do the 5 pixels around
  // its centre within which a click picks it.
  const int64_t x = px;
  const int64_t y = map_bottom_ - int64_t{py};
  if (columns_ == 0 || x + 6 <= 0 || x - 6 >= picture_width_ || y + 6 <= 0 ||
      y - 6 >= picture_height_) {
    return -1;
  }
  return TileOf(y) * columns_ + TileOf(x);
}

MarkerPlace MarkerIndex::PlaceOfRecord(const Stage& stage, ObjectTab kind, std::size_t index) {
  return VisitObjectKind(kind, MarkerPlace{}, [&](auto k) -> MarkerPlace {
    const auto& records = k.ArrayOf(stage);
    if (!records || index >= records->size()) return MarkerPlace{};
    return MarkerPlace{(*records)[index].x, (*records)[index].y};
  });
}

int64_t MarkerIndex::TileOfRecord(const Stage& stage, ObjectTab kind, std::size_t index) const {
  return VisitObjectKind(kind, int64_t{-1}, [&](auto k) -> int64_t {
    const auto& records = k.ArrayOf(stage);
    if (!records || index >= records->size()) return -1;
    return TileAt((*records)[index].x, (*records)[index].y);
  });
}

void MarkerIndex::Find(int64_t left, int64_t top, int64_t right, int64_t bottom,
                       std::vector<MarkerKey>& keys) const {
  const std::size_t before = keys.size();
  FindAnyOrder(left, top, right, bottom, keys);
  std::sort(keys.begin() + static_cast<std::ptrdiff_t>(before), keys.end());
}

template <typename TakeRun, typename TakeDetached>
void MarkerIndex::VisitPart(int64_t left, int64_t top, int64_t right, int64_t bottom,
                            TakeRun&& take_run, TakeDetached&& take_detached) const {
  if (columns_ == 0 || left >= right || top >= bottom) return;
  // A square meets the part when x - 4 < right and x + 4 > left.
  const int64_t first_column = std::max<int64_t>(TileOf(left - 3), 0);
  const int64_t end_column = std::min<int64_t>(TileOf(right + 3) + 1, columns_);
  const int64_t first_row = std::max<int64_t>(TileOf(top - 3), 0);
  const int64_t end_row = std::min<int64_t>(TileOf(bottom + 3) + 1, rows_);
  if (first_column >= end_column || first_row >= end_row) return;
  const auto run = [&](int64_t from_tile, int64_t to_tile) {
    const std::size_t from = starts_[static_cast<std::size_t>(from_tile)];
    const std::size_t to = starts_[static_cast<std::size_t>(to_tile)];
    if (from < to) take_run(from, to);
  };
  for (int64_t row = first_row; row < end_row; ++row) {
    // The tiles of a row are next to each other, so the keys of those not detached are runs.
    const int64_t row_begin = row * columns_ + first_column;
    const int64_t row_end = row * columns_ + end_column;
    if (detached_slot_.empty()) {
      run(row_begin, row_end);
      continue;
    }
    int64_t from = row_begin;
    for (int64_t t = row_begin; t < row_end; ++t) {
      const uint32_t slot = detached_slot_[static_cast<std::size_t>(t)];
      if (slot == 0) continue;
      run(from, t);
      take_detached(detached_[slot - 1]);
      from = t + 1;
    }
    run(from, row_end);
  }
}

void MarkerIndex::FindAnyOrder(int64_t left, int64_t top, int64_t right, int64_t bottom,
                               std::vector<MarkerKey>& keys) const {
  const std::size_t before = keys.size();
  VisitPart(
      left, top, right, bottom,
      [&](std::size_t from, std::size_t to) {
        keys.insert(keys.end(), keys_.begin() + static_cast<std::ptrdiff_t>(from),
                    keys_.begin() + static_cast<std::ptrdiff_t>(to));
      },
      [&](const DetachedTile& own) { keys.insert(keys.end(), own.keys.begin(), own.keys.end()); });
  // The stored keys as the records are numbered now; the order of the keys stays.
  if (!removed_.empty()) {
    for (std::size_t i = before; i < keys.size(); ++i) keys[i] = Current(keys[i]);
  }
}

void MarkerIndex::FindPlaced(int64_t left, int64_t top, int64_t right, int64_t bottom,
                             std::vector<PlacedMarker>& markers) const {
  const auto take = [&](const MarkerKey* keys, const MarkerPlace* places, std::size_t count) {
    // Grown once a run and written in place: a part of a small step holds thousands of markers.
    const std::size_t at = markers.size();
    markers.resize(at + count);
    PlacedMarker* out = markers.data() + at;
    if (removed_.empty()) {
      for (std::size_t i = 0; i < count; ++i) out[i] = {keys[i], places[i]};
    } else {
      for (std::size_t i = 0; i < count; ++i) out[i] = {Current(keys[i]), places[i]};
    }
  };
  VisitPart(
      left, top, right, bottom,
      [&](std::size_t from, std::size_t to) {
        take(keys_.data() + from, places_.data() + from, to - from);
      },
      [&](const DetachedTile& own) { take(own.keys.data(), own.places.data(), own.keys.size()); });
}

bool MarkerIndex::MadeFrom(const Stage& stage) const { return arrays_ == ArraysOf(stage); }

MarkerIndex::TileMarkers MarkerIndex::MarkersOf(int64_t tile) {
  const auto t = static_cast<std::size_t>(tile);
  if (!detached_slot_.empty() && detached_slot_[t] != 0) {
    DetachedTile& own = detached_[detached_slot_[t] - 1];
    return {own.keys, own.places};
  }
  const std::size_t count = starts_[t + 1] - starts_[t];
  return {std::span<MarkerKey>(keys_).subspan(starts_[t], count),
          std::span<MarkerPlace>(places_).subspan(starts_[t], count)};
}

MarkerIndex::DetachedTile& MarkerIndex::Detach(int64_t tile) {
  if (detached_slot_.empty()) detached_slot_.assign(starts_.size() - 1, 0);
  const auto t = static_cast<std::size_t>(tile);
  if (detached_slot_[t] == 0) {
    const TileMarkers markers = MarkersOf(tile);
    detached_.push_back({{markers.keys.begin(), markers.keys.end()},
                         {markers.places.begin(), markers.places.end()}});
    detached_slot_[t] = static_cast<uint32_t>(detached_.size());
  }
  return detached_[detached_slot_[t] - 1];
}

void MarkerIndex::Add(int64_t tile, MarkerKey key, MarkerPlace place) {
  if (tile < 0) return;
  DetachedTile& own = Detach(tile);
  own.keys.push_back(key);
  own.places.push_back(place);
  ++count_;
}

void MarkerIndex::Erase(int64_t tile, MarkerKey key) {
  if (tile < 0) return;
  DetachedTile& own = Detach(tile);
  const auto it = std::find(own.keys.begin(), own.keys.end(), key);
  if (it == own.keys.end()) return;
  const auto at = static_cast<std::size_t>(it - own.keys.begin());
  own.keys[at] = own.keys.back();
  own.places[at] = own.places.back();
  own.keys.pop_back();
  own.places.pop_back();
  --count_;
}

void MarkerIndex::Renumber(ObjectTab kind, std::size_t from, int delta) {
  if (columns_ == 0 || from >= kMarkerIndexLimit) return;
  // The keys of kind from index from on are one range of values; moving each by one keeps them
  // apart from every other key. Stale copies of detached tiles are renumbered too, which is
  // harmless and keeps the loop a plain pass.
  const MarkerKey low = MakeMarkerKey(kind, from);
  const MarkerKey span = MakeMarkerKey(kind, kMarkerIndexLimit - 1) - low + 1;
  const auto add = static_cast<MarkerKey>(delta);  // -1 wraps, which adds it
  const auto shift = [&](std::span<MarkerKey> keys) {
    // Without a branch, which the kinds mixed in every tile would make a guess: the loop runs at
    // the speed of the memory.
    for (MarkerKey& key : keys) key += key - low < span ? add : MarkerKey{0};
  };
  shift(keys_);
  for (DetachedTile& own : detached_) shift(own.keys);
}

void MarkerIndex::NoteArrays(const Stage& stage) { arrays_ = ArraysOf(stage); }

MarkerKey MarkerIndex::Current(MarkerKey stored) const {
  const MarkerKey first_of_kind = MakeMarkerKey(MarkerKind(stored), 0);
  const auto below = std::lower_bound(removed_.begin(), removed_.end(), stored) -
                     std::lower_bound(removed_.begin(), removed_.end(), first_of_kind);
  return stored - static_cast<MarkerKey>(below);
}

MarkerKey MarkerIndex::Stored(ObjectTab kind, std::size_t index) const {
  // Each removed record at or below the index so far pushes the stored index one further.
  MarkerKey key = MakeMarkerKey(kind, index);
  const MarkerKey end_of_kind = MakeMarkerKey(kind, kMarkerIndexLimit - 1);
  for (auto r = std::lower_bound(removed_.begin(), removed_.end(), MakeMarkerKey(kind, 0));
       r != removed_.end() && *r <= end_of_kind && *r <= key; ++r) {
    ++key;
  }
  return key;
}

void MarkerIndex::ApplyRemoved() {
  if (removed_.empty()) return;
  for (MarkerKey& key : keys_) key = Current(key);
  for (DetachedTile& own : detached_) {
    for (MarkerKey& key : own.keys) key = Current(key);
  }
  removed_.clear();
}

void MarkerIndex::Rewritten(const Stage& stage, ObjectTab kind, std::size_t index, uint32_t was_x,
                            uint32_t was_y) {
  if (index < kMarkerIndexLimit) {
    const int64_t was = TileAt(was_x, was_y);
    const int64_t now = TileOfRecord(stage, kind, index);
    const MarkerKey key = Stored(kind, index);
    const MarkerPlace place = PlaceOfRecord(stage, kind, index);
    if (was != now) {
      Erase(was, key);
      Add(now, key, place);
    } else if (now >= 0) {
      // The same tile: only the place it keeps changes.
      const TileMarkers markers = MarkersOf(now);
      const auto it = std::find(markers.keys.begin(), markers.keys.end(), key);
      if (it != markers.keys.end())
        markers.places[static_cast<std::size_t>(it - markers.keys.begin())] = place;
    }
  }
  NoteArrays(stage);
}

void MarkerIndex::Inserted(const Stage& stage, ObjectTab kind, std::size_t index) {
  // Only where records follow it: appending a record costs only its own marker, whose stored
  // index lies past every other of its kind.
  if (index + 1 < CountOf(stage, kind)) {
    ApplyRemoved();
    Renumber(kind, index, +1);
  }
  if (index < kMarkerIndexLimit) {
    Add(TileOfRecord(stage, kind, index), Stored(kind, index), PlaceOfRecord(stage, kind, index));
  }
  NoteArrays(stage);
}

void MarkerIndex::Removed(const Stage& stage, ObjectTab kind, std::size_t index, uint32_t was_x,
                          uint32_t was_y) {
  if (index < kMarkerIndexLimit) {
    const MarkerKey stored = Stored(kind, index);
    Erase(TileAt(was_x, was_y), stored);
    // The markers after it are renumbered only where there are any (removing the last record
    // costs only its own marker), and only when many removals have gathered: until then each key
    // is told apart from its current index by the removals below it.
    if (index < CountOf(stage, kind)) {
      removed_.insert(std::upper_bound(removed_.begin(), removed_.end(), stored), stored);
      if (removed_.size() >= kMostRemoved) ApplyRemoved();
    }
  }
  NoteArrays(stage);
}

void MarkerIndex::Swapped(const Stage& stage, ObjectTab kind, std::size_t first) {
  if (first + 1 < kMarkerIndexLimit) {
    // The record now at first + 1 lies where record first lay, and the other way round: each
    // marker keeps its place and takes the other's key.
    const int64_t tile_of_first = TileOfRecord(stage, kind, first + 1);
    const int64_t tile_of_second = TileOfRecord(stage, kind, first);
    const MarkerKey first_key = Stored(kind, first);
    const MarkerKey second_key = Stored(kind, first + 1);
    if (tile_of_first == tile_of_second) {
      if (tile_of_first >= 0) {
        const std::span<MarkerKey> keys = MarkersOf(tile_of_first).keys;
        const auto a = std::find(keys.begin(), keys.end(), first_key);
        const auto b = std::find(keys.begin(), keys.end(), second_key);
        if (a != keys.end() && b != keys.end()) std::iter_swap(a, b);
      }
    } else {
      const auto replace = [&](int64_t tile, MarkerKey from, MarkerKey to) {
        if (tile < 0) return;
        std::span<MarkerKey> keys = MarkersOf(tile).keys;
        std::replace(keys.begin(), keys.end(), from, to);
      };
      replace(tile_of_first, first_key, second_key);
      replace(tile_of_second, second_key, first_key);
    }
  }
  NoteArrays(stage);
}

}  // namespace quillmere
