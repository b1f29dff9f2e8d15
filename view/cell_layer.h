// The colour the small steps give each cell of the map, kept for the whole map: the cell's own
// colour (its tile's or appearance's mean, or the overlay's colour), a moving cell's over it and a
// box's piece over both, as the 4- and 8-pixel pictures fill each cell's square. A view at those
// steps spreads these colours over its cells' squares instead of reading the grids and laying the
// boxes again for every frame, and draws over them only what is not one colour a cell (the moving
// blocks' lines, the grid, the dots, the selection).
#pragma once

#include "document/stage.h"
#include "view/map_renderer.h"
#include "view/overlay.h"
#include "view/surface.h"

#include <cstdint>

namespace quillmere {

struct ZoomedSource;

class CellLayer {
 public:
  // The most cells a kept layer may have (128 MiB of colours).
  static constexpr int64_t kMaxCells = int64_t{1} << 25;
  // The bit a colour of the layer has cleared where a box's piece lies in its cell (every colour
  // drawn has it set).
  static constexpr Rgb kLaidBit = 0x01000000u;

  // Whether the layer of this stage's map can be kept: at least one and at most kMaxCells cells.
  static bool CanKeep(const Stage& stage);

  // Makes the layer of the whole map from source (its stage, display options and overlay; the
  // zoom and the selection take no part). False, with nothing kept, when CanKeep refuses it.
  bool Make(const ZoomedSource& source);
  // Makes the cells [left, right) x [top, bottom) (columns, screen rows from the map's top, clipped
  // to the map) again from source: after a change of the stage that changed no other cell's colour.
  void Redraw(const ZoomedSource& source, int64_t left, int64_t top, int64_t right, int64_t bottom);
  // Makes again the cells whose colours a change of the words of the cells in columns [left,
  // right) and rows [bottom, top) (row 0 the bottom row) on any grid can change: those whose
  // squares of the 16-pixel picture meet CellsReach of them (a box's cells reach beyond its own).
  void RedrawChanged(const ZoomedSource& source, uint32_t left, uint32_t bottom, uint32_t right,
                     uint32_t top);
  // Whether the layer was made of a map of source's stage's size with its options and overlay.
  bool Fits(const ZoomedSource& source) const;
  void Clear();
  bool empty() const { return colours_.width() == 0; }

  // Pixel (c, y) is the colour of the cell in column c and screen row y (row map_height - 1 - y),
  // kLaidBit cleared where a box's piece lies.
  const Surface& colours() const { return colours_; }

 private:
  Surface colours_;
  DisplayOptions options_;
  Overlay overlay_ = Overlay::kNone;
};

}  // namespace quillmere
