// The pictures of the program, drawn by code once at start-up. The icons use white (0xFFFFFF) as
// their transparent colour: the item icons, the tab dots and the application icon have a white
// ground and no pure white inside.
#pragma once

#include "document/object_kinds.h"
#include "view/atlas_layout.h"
#include "view/surface.h"
#include "view/tile_means.h"

#include <array>

namespace quillmere {

// Bitmap 135: 832 x 160, 52 columns (shape ids) x 10 rows (terrain kinds, in the order of
// kShapeAtlasRowTerrain) of 16 x 16 tiles, in the sixteen standard colours only; every tile a row
// has no art for is the "?" tile kUnknownShapeTile.
Surface MakeShapeAtlas();
// Bitmap 141: 149 x 275, each box sprite of kBoxSprites at its rectangle on a 16-pixel grid, white
// around and between them.
Surface MakeBoxAtlas();
// Bitmap 144: 192 x 32, twelve 16 x 16 icons in the upper half (icon i for item kind i, icon 11
// for any other kind), the lower half white.
Surface MakeItemIcons();
// The five 8 x 8 tab dots (icons 134, 135, 140, 136, 137), one for each editable kind in its marker
// colour: red, yellow, blue, magenta, green.
std::array<Surface, kObjectKindCount> MakeTabIcons();
// Icon 128 at size x size pixels (drawn for each size, not scaled from one picture).
Surface MakeAppIcon(int size);

// The drawing resources of the main window: the map's two atlases, drawn when it is made, and the
// colours the small zoom steps draw cells in, found from them then.
struct Resources : MapAtlases {
  Resources() : MapAtlases{MakeShapeAtlas(), MakeBoxAtlas()} {}
  TileMeans tile_means{static_cast<const MapAtlases&>(*this)};
};

}  // namespace quillmere
