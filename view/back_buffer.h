// The size of the back buffer the map is drawn into, and the largest one the program draws.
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

// The largest back buffer the program draws (4 bytes a pixel): 1 GiB.
inline constexpr int64_t kMaxBackBufferBytes = int64_t{1} << 30;
// Success when a back buffer for this stage and view fits kMaxBackBufferBytes; else the error says
// how large the picture would be.
Status CheckBackBufferSize(const Stage& stage, int view_width, int view_height);
// The same check with its message in Japanese, as the window shows it.
Status CheckBackBufferSizeJapanese(const Stage& stage, int view_width, int view_height);

}  // namespace quillmere
