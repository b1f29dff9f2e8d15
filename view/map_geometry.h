// The map's pixel geometry: every cell is a square of kCellPixels pixels, in the back buffer, in
// the atlases and in object coordinates alike.
#pragma once

namespace quillmere {

inline constexpr int kCellPixels = 16;

}  // namespace quillmere
