// PNG pictures of a surface, for the render command.
#pragma once

#include "view/surface.h"

#include <cstdint>
#include <vector>

namespace quillmere::cli {

// True when this build can write PNG pictures.
bool PngAvailable();

// An 8-bit RGB PNG of the surface; an empty result when the picture cannot be encoded (or this
// build has no PNG support).
std::vector<uint8_t> EncodePng(const Surface& surface);

}  // namespace quillmere::cli
