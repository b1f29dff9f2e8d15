// The object markers of a stage sorted into square tiles of the picture, so that the markers a part
// of the picture shows are found without visiting every object.
#pragma once

#include "document/object_kinds.h"
#include "document/stage.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quillmere {

// A marker as its drawing order: the object kind (0 foe .. 4 special item) in the top three bits,
// the record's index below. Markers are drawn in increasing key order.
using MarkerKey = uint32_t;
inline constexpr int kMarkerKindShift = 29;
inline constexpr MarkerKey MakeMarkerKey(ObjectTab kind, std::size_t index) {
  return (static_cast<MarkerKey>(kind) << kMarkerKindShift) | static_cast<MarkerKey>(index);
}
inline constexpr ObjectTab MarkerKind(MarkerKey key) {
  return static_cast<ObjectTab>(key >> kMarkerKindShift);
}
inline constexpr std::size_t MarkerIndexOf(MarkerKey key) {
  return key & ((MarkerKey{1} << kMarkerKindShift) - 1);
}

class MarkerIndex {
 public:
  // An index that holds no marker.
  MarkerIndex() = default;

  // The markers of every object of the stage whose 8 x 8 square, or the point 5 pixels around its
  // centre within which a click picks it, meets a picture of the given size (the map's pixels, or
  // more where the view is larger). The records of one kind must number fewer
  // than 2^29, which any stage the reader accepts does.
  MarkerIndex(const Stage& stage, int64_t picture_width, int64_t picture_height);

  // Appends to keys, in drawing order, the markers whose squares meet the part [left, right) x
  // [top, bottom) of the picture (and possibly a few more near it).
  void Find(int64_t left, int64_t top, int64_t right, int64_t bottom,
            std::vector<MarkerKey>& keys) const;

  // Whether the index was made from the stage's object arrays as they stand: the same arrays, of
  // the same lengths (a change of a record in place is not seen).
  bool MadeFrom(const Stage& stage) const;

  std::size_t size() const { return keys_.size(); }

 private:
  // The tile a marker centred at picture x (or y) falls in; its square reaches 4 pixels either
  // way, so tiles are counted from x = -4.
  int64_t TileOf(int64_t v) const { return v + 4 <= 0 ? 0 : (v + 4) / tile_; }

  int64_t tile_ = 64;  // pixels a side
  int64_t columns_ = 0;
  int64_t rows_ = 0;
  // Tile t holds keys_[starts_[t] .. starts_[t + 1]), in drawing order.
  std::vector<uint32_t> starts_;
  std::vector<MarkerKey> keys_;
  // What the index was made from.
  std::vector<std::pair<const void*, std::size_t>> arrays_;
};

}  // namespace quillmere
