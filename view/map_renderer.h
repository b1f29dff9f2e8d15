// Drawing the stage map into the back buffer, 16 pixels per cell.
#pragma once

#include "document/selection.h"
#include "document/stage.h"
#include "view/atlas_layout.h"
#include "view/back_buffer.h"
#include "view/marker_index.h"
#include "view/surface.h"

#include <cstdint>
#include <optional>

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

// Draws the part of the picture that target holds: target's pixel (0, 0) is the picture's pixel at
// target's origin (Surface::SetOrigin). The pixels are those of the same part of a whole picture
// that RenderMap drew over the same ground, and the cost is that of the part: only the cells,
// boxes and banks near it are visited, and, with markers made from the stage as it stands
// (MarkerIndex::MadeFrom, and no record moved since), only the objects near it.
void RenderMapPart(const Stage& stage, const DisplayOptions& options, const Selection& selection,
                   const MapAtlases& atlases, const MarkerIndex* markers, Surface& target);

// The part of the picture where the selection's outline lies: the picture drawn with this
// selection and with none differ in no pixel outside it. None when the selection draws nothing
// (no selection, or an object that is not there).
std::optional<PictureRect> SelectionOutline(const Stage& stage, const Selection& selection);

// Fills with ground the pixels of target (at its origin) that lie outside the map's rectangle of
// 16 map_width x 16 map_height pixels. The cells are drawn whole over every pixel inside that
// rectangle, so this fill followed by RenderMapPart gives the same pixels as a fill of the whole
// target followed by RenderMapPart, while writing each pixel of the map only once.
void FillGroundBesideMap(const Stage& stage, Rgb ground, Surface& target);

// Whether a drawing with these options shows static 1013: the boxes are drawn and a cell of the
// map holds a box kind without a sprite.
bool ShowsBoxWarning(const Stage& stage, const DisplayOptions& options);

}  // namespace quillmere
