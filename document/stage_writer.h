// Writing a Stage in the canonical layout.
#pragma once

#include "document/result.h"
#include "document/stage.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillmere {

// Whether the writer writes this stage: it refuses one whose canonical file would be longer than
// kMaxStageBytes (stage_layout.h), the longest file the reader reads and far below the 4 GiB its
// 32-bit offsets can reach. Every stage the reader hands out can be written.
Status CheckWritable(const Stage& stage);

// The bytes of the whole stage file in the canonical layout, every offset computed anew. A stage
// read from a canonical file gives back the same bytes. Empty for a stage that CheckWritable
// refuses (a written stage is never empty); nothing is reserved for it.
std::vector<uint8_t> WriteStage(const Stage& stage);

}  // namespace quillmere
