// The size of the picture the map is drawn into, and the largest one the window can show.
#pragma once

#include "document/result.h"
#include "document/stage.h"
#include "view/surface.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quillmere {

// The size of the back buffer: max(16 map_width, view width) x max(16 map_height, view height).
struct BufferSize {
  int64_t width = 0;
  int64_t height = 0;
};
BufferSize BackBufferSize(const Stage& stage, int view_width, int view_height);
// The colour a back buffer is made with. RenderMap paints only a few pieces beyond the map's
// rectangle, so the rest of that part keeps this colour.
inline constexpr Rgb kBackBufferGround = MakeRgb(0xF0, 0xF0, 0xF0);

// The window draws only what its view shows, so a picture of any area can be shown; its sides are
// scroll positions, which count in an int. Success when both sides of the picture for this stage
// and view are below 2^31 pixels (maps below 2^27 cells a side); else
// ErrorKind::kMapTooLargeToScroll with the map's size and the longest side.
Status CheckBackBufferSize(const Stage& stage, int view_width, int view_height);

}  // namespace quillmere
