// Writing a Stage in the canonical layout.
#pragma once

#include "document/result.h"
#include "document/stage.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillmere {

// The bytes of the whole stage file in the canonical layout, every offset computed anew. A stage
// read from a canonical file gives back the same bytes. Refuses (ErrorKind::kStageTooLarge) a
// stage whose canonical file would be longer than kMaxStageBytes (stage_layout.h), the longest
// file the reader reads and far below the 4 GiB its 32-bit offsets can reach, before anything is
// reserved for it. Every stage the reader hands out can be written.
[[nodiscard]] Result<std::vector<uint8_t>> WriteStage(const Stage& stage);

}  // namespace quillmere
