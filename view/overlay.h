// The property overlays of the map: each cell coloured by its terrain kind, material, slide speed
// or box kind, from a fixed palette, with a legend that names each colour as the catalogues name
// the codes it stands for.
#pragma once

#include "document/stage.h"
#include "view/surface.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere {

enum class Overlay {
  kNone,        // the map as the display options draw it
  kTerrain,     // MapCell bits 16..23, named by the terrain catalogue
  kMaterial,    // MapCell bits 8..15, named by the material catalogue
  kSlideSpeed,  // MapCell bits 0..7 as a signed number, in ranges
  kBoxKind,     // the box grid's kind, named by the box catalogue ("無" for no box)
};

// The overlay's name on the command line: "none", "terrain", "material", "slide", "box".
std::string_view OverlayName(Overlay overlay);
// The overlay of such a name; std::nullopt for any other text.
std::optional<Overlay> OverlayFromName(std::string_view name);

// The grid an overlay colours by: the map grid, or the box grid for kBoxKind.
Grid OverlayGrid(Overlay overlay);

// One colour of an overlay's legend and what it stands for.
struct LegendEntry {
  Rgb colour = 0;
  // The catalogue's name of the codes of this colour ("?" for every code without a name, "無" for
  // no box); for the slide speed the number or range of numbers, as the inspector writes them
  // ("0", "-3", "4..7").
  std::string name;
};

// The legend of an overlay: every colour it paints, each once, in the catalogue's code order (for
// the box kinds "無" first, for the slide speeds from the lowest up), the colour of the codes
// without a name last. Empty for kNone.
std::vector<LegendEntry> OverlayLegend(Overlay overlay);

// The colour of a cell whose word on OverlayGrid(overlay) is value (a MapCell word, or a box kind).
// White for kNone.
Rgb OverlayColour(Overlay overlay, uint32_t value);
// The name of the legend entry whose colour a cell of this value is painted in.
std::string OverlayValueName(Overlay overlay, uint32_t value);

}  // namespace quillmere
