// The screenshot file: an uncompressed Windows bitmap with a 40-byte info header.
#pragma once

#include "view/surface.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quillmere {

// The bits per pixel for a display depth: 1 when depth <= 1, 4 when <= 4, 8 when <= 8, else 24.
int BitmapBitsForDepth(int display_depth);

// The whole file: bottom-up rows padded to 4 bytes, with a colour table of 2^bits entries for 8
// bits and fewer (each pixel mapped to its nearest entry of a standard palette). Empty for bits
// other than 1, 4, 8 and 24, and for a picture whose file would not fit the header's 32-bit size.
std::vector<uint8_t> EncodeBitmap(const Surface& surface, int bits_per_pixel);

// Writes the surface as a bitmap at path, at the bits that display_depth gives, with
// SaveFileSafely. False when the file cannot be written or the target is refused; then the old file
// is untouched.
bool SaveBitmapFile(const Surface& surface, const std::string& path, int display_depth);

}  // namespace quillmere
