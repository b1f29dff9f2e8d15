/*
 * Turns a place on the map into the texts shown for it. ReadoutAt starts from a pixel of the
 * zoomed picture and looks up the map point, the object picked there and the cell beneath;
 * ShortCellTexts then words that cell's value on each grid. Both only read the stage and return
 * their result by value.
 */
#include "view/readout.h"

#include "catalogue/catalogues.h"
#include "document/map_cell.h"
#include "document/text_format.h"
#include "view/zoomed_renderer.h"

#include <array>
#include <string_view>

namespace quillmere {

namespace {

std::string CodeName(uint32_t code, std::string_view name) {
  return std::to_string(code) + " " + std::string(name);
}

// In the order of the texts: entry i fills texts[5 + i].
constexpr std::array<Grid, 3> kSubMapGrids = {Grid::kSubMap0, Grid::kSubMap1, Grid::kSubMap2};

}  // namespace

// Each text has a fixed place: 0 the position, 1 to 4 the map word, 5 to 7 the sub-maps, 8 the
// box. A grid that yields no word leaves its places as they were initialised, and the others don't
// shift.
CellTexts ShortCellTexts(const Stage& stage, uint32_t column, uint32_t row) {
  CellTexts texts;
  texts[0] = Format("(%u,%u)", static_cast<unsigned>(column), static_cast<unsigned>(row));
  if (const auto word = ReadCell(stage, Grid::kMap, column, row)) {
    const MapCell cell(*word);
    texts[1] = CodeName(cell.shape(), ShapeCatalogue::Lookup(cell.shape()));
    texts[2] = CodeName(cell.terrain(), TerrainCatalogue::Lookup(cell.terrain()));
    texts[3] = CodeName(cell.material(), MaterialCatalogue::Lookup(cell.material()));
    // The speed is signed, so a low byte of 0xFD reads "-3".
    texts[4] = std::to_string(static_cast<int>(cell.slide_speed()));
  }
  for (std::size_t i = 0; i < kSubMapGrids.size(); ++i) {
    if (const auto word = ReadCell(stage, kSubMapGrids[i], column, row)) {
      // Padded to eight digits: 26 becomes "0000001A".
      texts[5 + i] = Format("%08X", static_cast<unsigned>(*word));
    }
  }
  if (const auto box = ReadCell(stage, Grid::kEpMap, column, row)) {
    texts[8] = *box == kNoBox ? std::string("無") : CodeName(*box, BoxCatalogue::Lookup(*box));
  }
  return texts;
}

PointerReadout ReadoutAt(const Stage& stage, int64_t px, int64_t py, ZoomStep zoom,
                         const MarkerIndex* markers) {
  PointerReadout readout;
  const MapPoint point = ZoomedPictureToMapPoint(px, py, stage.map_height, zoom);
  readout.pixel = std::to_string(point.x) + "," + std::to_string(point.y);
  const Selection picked = PickAtZoomedPoint(stage, px, py, zoom, markers);
  if (picked.selection_mode == kObjectSelected) {
    ObjectReadout object;
    object.kind = picked.selected_object_kind;
    object.index = static_cast<std::size_t>(picked.selected_object_index);
    // The record's type depends on the kind, so the generic lambda fills object itself and its
    // returned 0 is ignored. The dereference relies on the pick having come from this same stage.
    VisitObjectKind(object.kind, 0, [&](auto kind) {
      const auto& record = (*kind.ArrayOf(stage))[object.index];
      object.label = KindLabel(object.kind, record.kind);
      object.position = std::to_string(record.x) + "," + std::to_string(record.y);
      return 0;
    });
    readout.object = std::move(object);
  }
  // The cell under the point, whether or not an object lies over it.
  if (const auto cell = ZoomedCellAt(px, py, stage.map_width, stage.map_height, zoom)) {
    readout.on_cell = true;
    readout.column = cell->column;
    readout.row = cell->row;
    readout.cell = ShortCellTexts(stage, cell->column, cell->row);
  }
  return readout;
}

}  // namespace quillmere
