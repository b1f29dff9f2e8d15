// The pictures of the program, drawn by code once at start-up.
#pragma once

#include <array>

#include "view/surface.h"

namespace quillmere {

Surface MakeShapeAtlas();  // bitmap 135: 832 x 160, 52 columns x 10 rows of 16 x 16 tiles
Surface MakeBoxAtlas();    // bitmap 141: 149 x 275, box sprites on a 16-pixel grid
Surface MakeItemIcons();   // bitmap 144: 192 x 32, twelve 16 x 16 icons in the upper half
// The five 8 x 8 tab dots (icons 134, 135, 140, 136, 137): red, yellow, blue, magenta, green.
std::array<Surface, 5> MakeTabIcons();
Surface MakeAppIcon(int size);  // icon 128

// The drawing resources of the main window.
struct Resources {
  Surface shape_atlas = MakeShapeAtlas();
  Surface box_atlas = MakeBoxAtlas();
};

}  // namespace quillmere
