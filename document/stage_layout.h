// The canonical layout of a stage file, planned from the lengths of the stage's arrays alone, and
// the one size limit that the reader and the writer share.
#pragma once

#include "document/result.h"
#include "document/stage.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace quillmere {

// The largest stage: no stage file longer than this is read, no stage whose canonical file would
// be longer is decoded (the arrays of a decoded stage together never take more than its canonical
// file, so this is also the memory budget of a loaded stage), and the writer writes no longer file.
// One limit for all three, so every file the writer writes, the reader reads.
inline constexpr uint64_t kMaxStageBytes = uint64_t{256} << 20;
// Every offset of the layout is a 32-bit word.
static_assert(kMaxStageBytes <= uint64_t{0xFFFFFFFF});

// The number of entries of every array of a stage: what the canonical layout depends on.
struct StageShape {
  uint64_t bosses = 0;
  uint64_t spcobjs = 0;
  uint64_t map_cells = 0;
  std::array<std::optional<uint64_t>, 16> bank_entries;  // present banks only
  std::array<uint64_t, 3> submap_cells{};
  uint64_t subsection3 = 0;
  uint64_t foes = 0;
  uint64_t epmap_cells = 0;
  uint64_t eps = 0;
  std::array<uint64_t, 16> obj2_items{};
  uint64_t supplies = 0;
  uint64_t bgm_name_bytes = 0;
};

// The shape of a stage (bank i counts as present when bank_offsets[i] != 0).
StageShape ShapeOf(const Stage& stage);

// Where each part of the canonical layout begins, in bytes from the start of the file, and where
// the file ends. Computed in 64 bits, so a layout past 4 GiB is seen as such, never wrapped.
struct CanonicalLayout {
  uint64_t boss = 0, spcobj = 0, map = 0, section3 = 0, submap_group = 0, subsection3 = 0, foe = 0,
           bgm = 0, epgroup = 0, epmap = 0, ep = 0, obj2 = 0, supply = 0, padding = 0, name = 0,
           end = 0;
  std::array<uint64_t, 16> banks{};  // 0 for an absent bank
  std::array<uint64_t, 3> submaps{};
  std::array<uint64_t, 16> groups{};
};

CanonicalLayout PlanCanonicalLayout(const StageShape& shape);

// Success when a stage of this shape fits the limit; otherwise ErrorKind::kStageTooLarge with the
// size its file would have and the limit.
Status CheckStageSize(const StageShape& shape);

}  // namespace quillmere
