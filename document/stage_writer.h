// Writing a Stage in the canonical layout.
#pragma once

#include "document/stage.h"

#include <cstdint>
#include <vector>

namespace quillmere {

// The bytes of the whole stage file in the canonical layout, every offset computed anew. A stage
// read from a canonical file gives back the same bytes.
std::vector<uint8_t> WriteStage(const Stage& stage);

}  // namespace quillmere
