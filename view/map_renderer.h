// Drawing the stage map into the back buffer, 16 pixels per cell.
#pragma once

#include "document/selection.h"
#include "document/stage.h"
#include "view/surface.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quillmere {

struct Resources;  // resources/resources.h

// The four display controls of the main window.
struct DisplayOptions {
  bool appearance = false;     // combo 1006: "判定" (false) or "見た目" (true)
  bool boxes = true;           // check box 1012
  bool markers = true;         // check box 1014
  bool moving_terrain = true;  // check box 1040, collision view only
};

struct AtlasTile {
  int column = 0;
  int row = 0;
};

// The shape atlas tile for a MapCell word; the "?" tile (0, 9) for an unknown terrain or shape
// >= 52.
AtlasTile ShapeAtlasTile(uint32_t cell);

struct BoxSprite {
  int column = 0, row = 0, width = 0, height = 0, drop = 0;  // in 16-pixel tiles
};
// The sprite of a box kind, or std::nullopt for a kind without one.
std::optional<BoxSprite> LookupBoxSprite(uint32_t kind);

// The colour of a SubMap cell value in the appearance view.
Rgb AppearanceColour(uint32_t value);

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
// std::nullopt when a back buffer for this stage and view fits kMaxBackBufferBytes, else a message.
std::optional<std::string> CheckBackBufferSize(const Stage& stage, int view_width, int view_height);

// Draws the complete picture (every step up to the selection marks) into back_buffer, which the
// caller has sized with BackBufferSize. Returns true when a box kind without a sprite was drawn
// (the window then shows static 1013). Every grid is read through ReadCell, so a grid smaller than
// the map reads as empty beyond its own size. Moving terrain, boxes and markers are not clipped to
// the map, only to back_buffer; the part of back_buffer beyond the map's rectangle is painted only
// by such pieces. Nothing is kept from one call to the next.
bool RenderMap(const Stage& stage, const DisplayOptions& options, const Selection& selection,
               const Resources& resources, Surface& back_buffer);

}  // namespace quillmere
