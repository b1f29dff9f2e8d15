// Drawing the stage map into the back buffer, 16 pixels per cell.
#pragma once

#include "document/selection.h"
#include "document/stage.h"
#include "view/atlas_layout.h"
#include "view/back_buffer.h"
#include "view/surface.h"

namespace quillmere {

// The four display controls of the main window.
struct DisplayOptions {
  bool appearance = false;     // combo 1006: "判定" (false) or "見た目" (true)
  bool boxes = true;           // check box 1012
  bool markers = true;         // check box 1014
  bool moving_terrain = true;  // check box 1040, collision view only
};

// Draws the complete picture (every step up to the selection marks) into back_buffer, which the
// caller has sized with BackBufferSize. Returns true when a box kind without a sprite was drawn
// (the window then shows static 1013). Every grid is read through ReadCell, so a grid smaller than
// the map reads as empty beyond its own size. Moving terrain, boxes and markers are not clipped to
// the map, only to back_buffer; the part of back_buffer beyond the map's rectangle is painted only
// by such pieces. Nothing is kept from one call to the next.
bool RenderMap(const Stage& stage, const DisplayOptions& options, const Selection& selection,
               const MapAtlases& atlases, Surface& back_buffer);

}  // namespace quillmere
