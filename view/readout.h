// What a readout beside the map shows of the point under the pointer: where it is, as the
// inspector and the stage file count, what the cell there holds in short, and the object a click
// there would pick.
#pragma once

#include "catalogue/cell_properties.h"
#include "document/object_kinds.h"
#include "document/stage.h"
#include "view/marker_index.h"
#include "view/zoom_step.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace quillmere {

// The nine properties of a cell in short, in the inspector's order: position "(column,row)" as the
// inspector writes it; shape, terrain and material as "code name" ("1 墙"); slide speed as "%d";
// the three SubMap words as eight hexadecimal digits; the box as "無" or "code name". A grid that
// does not hold the cell gives an empty text.
CellTexts ShortCellTexts(const Stage& stage, uint32_t column, uint32_t row);

struct ObjectReadout {
  ObjectTab kind = kTabFoe;
  std::size_t index = 0;
  // The kind's code with its catalogue name, as the object list writes it ("2 - [瓦多迪]").
  std::string label;
  // Its position as its record holds it: "x,y".
  std::string position;
};

struct PointerReadout {
  // The map point under the pointer in the stage file's pixels (x from the map's left edge, y
  // upward from its bottom edge): "x,y"; negative beyond the map's left or bottom edge.
  std::string pixel;
  // The cell under the pointer, when it lies on the map's cells; cell is then ShortCellTexts, and
  // empty texts otherwise.
  bool on_cell = false;
  uint32_t column = 0;
  uint32_t row = 0;
  CellTexts cell;
  // The object a click at the point picks, if any.
  std::optional<ObjectReadout> object;
};

// The readout of pixel (px, py) of the zoomed picture at a step; markers as for PickAtZoomedPoint
// (or nullptr).
PointerReadout ReadoutAt(const Stage& stage, int64_t px, int64_t py, ZoomStep zoom,
                         const MarkerIndex* markers);

}  // namespace quillmere
