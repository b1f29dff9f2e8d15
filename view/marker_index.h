// The object markers of a stage sorted into square tiles of the picture, so that the markers a part
// of the picture shows are found without visiting every object. The index can be kept in step with
// the stage record by record, at the cost of the records that changed.
#pragma once

#include "document/object_kinds.h"
#include "document/stage.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace quillmere {

// A marker as its drawing order: the object kind (0 foe .. 4 special item) in the top three bits,
// the record's index below. Markers are drawn in increasing key order.
using MarkerKey = uint32_t;
inline constexpr int kMarkerKindShift = 29;
// Records of one kind at this index or beyond have no key.
inline constexpr std::size_t kMarkerIndexLimit = std::size_t{1} << kMarkerKindShift;
inline constexpr MarkerKey MakeMarkerKey(ObjectTab kind, std::size_t index) {
  return (static_cast<MarkerKey>(kind) << kMarkerKindShift) | static_cast<MarkerKey>(index);
}
inline constexpr ObjectTab MarkerKind(MarkerKey key) {
  return static_cast<ObjectTab>(key >> kMarkerKindShift);
}
inline constexpr std::size_t MarkerIndexOf(MarkerKey key) {
  return key & ((MarkerKey{1} << kMarkerKindShift) - 1);
}

// Where a marker's object lies, as its record holds it (pixels from the map's left and bottom
// edges), and a marker found with it.
struct MarkerPlace {
  uint32_t x = 0;
  uint32_t y = 0;
  bool operator==(const MarkerPlace&) const = default;
};
struct PlacedMarker {
  MarkerKey key = 0;
  MarkerPlace place;
  bool operator==(const PlacedMarker&) const = default;
};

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
  // The same markers as Find, each once, in no particular order: for a caller to whom the order
  // does not matter, at the cost of reading them only.
  void FindAnyOrder(int64_t left, int64_t top, int64_t right, int64_t bottom,
                    std::vector<MarkerKey>& keys) const;
  // The same markers with the places of their objects, which the index keeps beside the keys, so
  // that a caller with many markers to draw reads no record: in no particular order.
  void FindPlaced(int64_t left, int64_t top, int64_t right, int64_t bottom,
                  std::vector<PlacedMarker>& markers) const;

  // Whether the index was made from the stage's object arrays as they stand: the same arrays, of
  // the same lengths (a change of a record in place is not seen). An index kept in step by the
  // calls below was made from the stage as those calls left it.
  bool MadeFrom(const Stage& stage) const;

  // Whether the index holds every marker that a picture of this size shows or picks.
  bool Covers(int64_t picture_width, int64_t picture_height) const {
    return picture_width <= picture_width_ && picture_height <= picture_height_;
  }

  // Keeping the index in step with the stage: each is called right after the change it names was
  // made to the stage the index was made from (or last kept in step with), and costs what the
  // records it names cost, except that an insertion before other records renumbers their
  // markers, and so does every kMostRemoved-th removal before other records (the others are
  // noted, and the keys found are told from the notes).
  // Record index of kind was written over; before, it lay at (was_x, was_y).
  void Rewritten(const Stage& stage, ObjectTab kind, std::size_t index, uint32_t was_x,
                 uint32_t was_y);
  // A record was inserted at index of kind; the records from index on moved one place back.
  void Inserted(const Stage& stage, ObjectTab kind, std::size_t index);
  // Record index of kind, which lay at (was_x, was_y), was removed; the records after it moved one
  // place to the front.
  void Removed(const Stage& stage, ObjectTab kind, std::size_t index, uint32_t was_x,
               uint32_t was_y);
  // Records first and first + 1 of kind were exchanged.
  void Swapped(const Stage& stage, ObjectTab kind, std::size_t first);

  std::size_t size() const { return count_; }
  // The size of the picture the index was made for.
  int64_t picture_width() const { return picture_width_; }
  int64_t picture_height() const { return picture_height_; }

 private:
  // The tile a marker centred at picture x (or y) falls in; its square reaches 4 pixels either
  // way, so tiles are counted from x = -4.
  int64_t TileOf(int64_t v) const { return v + 4 <= 0 ? 0 : (v + 4) / tile_; }
  // The tile of a marker at (x, y) as records hold it, or -1 when it lies too far from the
  // picture to be seen or picked.
  int64_t TileAt(uint32_t x, uint32_t y) const;
  // The tile of record index of kind as the stage holds it, or -1 (also for no such record).
  int64_t TileOfRecord(const Stage& stage, ObjectTab kind, std::size_t index) const;
  // The place of record index of kind; (0, 0) for no such record.
  static MarkerPlace PlaceOfRecord(const Stage& stage, ObjectTab kind, std::size_t index);
  // The keys of a tile with their places, where Find reads them.
  struct TileMarkers {
    std::span<MarkerKey> keys;
    std::span<MarkerPlace> places;
  };
  TileMarkers MarkersOf(int64_t tile);
  // The markers of a tile moved into lists of their own, which can grow and shrink.
  struct DetachedTile {
    std::vector<MarkerKey> keys;
    std::vector<MarkerPlace> places;
  };
  DetachedTile& Detach(int64_t tile);
  void Add(int64_t tile, MarkerKey key, MarkerPlace place);
  void Erase(int64_t tile, MarkerKey key);
  // Calls take(first, end) with the runs of keys_ and places_ and take_detached(tile) with the
  // detached tiles that meet the part, in tile order.
  template <typename TakeRun, typename TakeDetached>
  void VisitPart(int64_t left, int64_t top, int64_t right, int64_t bottom, TakeRun&& take_run,
                 TakeDetached&& take_detached) const;
  // Adds delta (+1 or -1) to the index of every marker of kind whose index is at least from.
  void Renumber(ObjectTab kind, std::size_t from, int delta);
  // The key of a marker as the index stores it, from the records' numbering now, and back: the
  // stored keys are numbered as before the removals noted in removed_.
  MarkerKey Stored(ObjectTab kind, std::size_t index) const;
  MarkerKey Current(MarkerKey stored) const;
  // Renumbers every stored key as the records are numbered now, and forgets the removals.
  void ApplyRemoved();
  void NoteArrays(const Stage& stage);

  int64_t tile_ = 64;  // pixels a side
  int64_t columns_ = 0;
  int64_t rows_ = 0;
  int64_t picture_width_ = 0;
  int64_t picture_height_ = 0;
  int64_t map_bottom_ = 0;  // the picture row of y = 0
  // Tile t holds keys_[starts_[t] .. starts_[t + 1]) as made, unless detached_slot_[t] is not 0:
  // then it holds detached_[detached_slot_[t] - 1]. Find sorts what it collects, so a tile's keys
  // may lie in any order. places_ holds the place of each marker of keys_ (and a detached tile's
  // places those of its keys), apart from the keys so that renumbering reads only keys.
  std::vector<uint32_t> starts_;
  std::vector<MarkerKey> keys_;
  std::vector<MarkerPlace> places_;
  std::vector<uint32_t> detached_slot_;  // empty until a tile is detached
  std::vector<DetachedTile> detached_;
  std::size_t count_ = 0;
  // The stored keys of the records removed since the keys were last renumbered, in increasing
  // order; each stored key of the same kind above one of them is one more than its record's
  // index now. At most kMostRemoved, so that telling a key found from them is a short search.
  static constexpr std::size_t kMostRemoved = 256;
  std::vector<MarkerKey> removed_;
  // What the index was made from.
  std::array<std::pair<const void*, std::size_t>, kObjectKindCount> arrays_{};
};

}  // namespace quillmere
