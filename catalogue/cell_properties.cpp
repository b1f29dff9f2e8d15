// The cell inspector's texts and how they are stored back into the grids.
#include "catalogue/cell_properties.h"

#include "catalogue/catalogues.h"
#include "catalogue/number_text.h"
#include "document/map_cell.h"
#include "document/text_format.h"

#include <string_view>

namespace quillmere {

namespace {

// Positions of the texts in CellTexts (controls 1016 to 1024).
constexpr std::size_t kPosition = 0;
constexpr std::size_t kShape = 1;
constexpr std::size_t kTerrain = 2;
constexpr std::size_t kMaterial = 3;
constexpr std::size_t kSlideSpeed = 4;
constexpr std::size_t kFirstSubMap = 5;
constexpr std::size_t kBox = 8;

constexpr std::array<Grid, 3> kSubMapGrids = {Grid::kSubMap0, Grid::kSubMap1, Grid::kSubMap2};

// The box text shown for an EpMap cell that holds no box.
constexpr std::string_view kNoBoxText = "無";

std::string HexWord(uint32_t word) { return Format("0x%08X", static_cast<unsigned>(word)); }

// A shape, terrain or material code: the label is cut before its name, and codes above 255 wrap.
uint8_t ReadCellCode(std::string_view text) {
  return static_cast<uint8_t>(ReadDecimal(CutAtHyphen(text)));
}

// The box code: a text that reads as 0 without starting with the digit 0 ("無", "", " 0") means no
// box.
uint16_t ReadBoxCode(std::string_view text) {
  const std::string_view number = CutAtHyphen(text);
  const auto code = static_cast<uint16_t>(ReadDecimal(number));
  if (code == 0 && !number.starts_with('0')) return kNoBox;
  return code;
}

}  // namespace

CellTexts ShowCellTexts(const Stage& stage, uint32_t column, uint32_t row) {
  CellTexts texts;
  texts[kPosition] = Format("(%u,%u)", static_cast<unsigned>(column), static_cast<unsigned>(row));

  if (const auto cell = ReadCell(stage, Grid::kMap, column, row)) {
    const MapCell map_cell(*cell);
    const uint32_t shape = map_cell.shape();
    const uint32_t terrain = map_cell.terrain();
    const uint32_t material = map_cell.material();
    const int8_t slide_speed = map_cell.slide_speed();
    texts[kShape] = CatalogueLabel(shape, ShapeCatalogue::Lookup(shape));
    texts[kTerrain] = CatalogueLabel(terrain, TerrainCatalogue::Lookup(terrain));
    texts[kMaterial] = CatalogueLabel(material, MaterialCatalogue::Lookup(material));
    texts[kSlideSpeed] = std::to_string(static_cast<int>(slide_speed));
  }

  for (std::size_t i = 0; i < kSubMapGrids.size(); ++i) {
    if (const auto word = ReadCell(stage, kSubMapGrids[i], column, row)) {
      texts[kFirstSubMap + i] = HexWord(*word);
    }
  }

  if (const auto box = ReadCell(stage, Grid::kEpMap, column, row)) {
    texts[kBox] =
        *box == kNoBox ? std::string(kNoBoxText) : CatalogueLabel(*box, BoxCatalogue::Lookup(*box));
  }
  return texts;
}

void ApplyCellTexts(Stage& stage, uint32_t column, uint32_t row, const CellTexts& texts) {
  // The slide speed is read whole, so that its minus sign is honoured.
  const MapCell map_cell = MapCell::Of(ReadCellCode(texts[kShape]), ReadCellCode(texts[kTerrain]),
                                       ReadCellCode(texts[kMaterial]),
                                       static_cast<uint8_t>(ReadDecimal(texts[kSlideSpeed])));
  // A grid smaller than the map holds no such cell, and nothing is stored into it: the inspector
  // showed that grid's text empty.
  static_cast<void>(WriteCell(stage, Grid::kMap, column, row, map_cell.word));

  for (std::size_t i = 0; i < kSubMapGrids.size(); ++i) {
    if (const auto word = ReadInspectorWord(texts[kFirstSubMap + i])) {
      static_cast<void>(WriteCell(stage, kSubMapGrids[i], column, row, *word));
    }
  }

  static_cast<void>(WriteCell(stage, Grid::kEpMap, column, row, ReadBoxCode(texts[kBox])));
}

}  // namespace quillmere
