// The colours of the appearance view.
#pragma once

#include "view/surface.h"

#include <cstdint>

namespace quillmere {

// The colour of a SubMap cell value in the appearance view: a hash of its upper three bytes, so
// equal words of appearance look alike whatever their low byte.
Rgb AppearanceColour(uint32_t value);

}  // namespace quillmere
