/*
 * Lets one set of inspector texts stand for a whole rectangle of cells. CommonCellTexts gives the
 * texts to show, ChangedFields compares them with the edited ones, and MaskedCellsChange turns the
 * resulting mask into word changes without touching the stage. Both ends rely on the same mapping:
 * a field is a grid plus the bits it occupies there, one byte for the four map fields and the full
 * word for the others.
 */
#include "editing/masked_cells.h"

#include "document/text_format.h"

#include <algorithm>
#include <array>
#include <optional>

namespace quillmere {
namespace {

constexpr std::array<Grid, 5> kGrids = {Grid::kMap, Grid::kSubMap0, Grid::kSubMap1, Grid::kSubMap2,
                                        Grid::kEpMap};

// The bits of the map word each of its four fields holds.
constexpr std::array<uint32_t, 4> kMapFieldBits = {0xFF000000u, 0x00FF0000u, 0x0000FF00u,
                                                   0x000000FFu};

// The grid a field lies in, as an index into kGrids.
constexpr std::size_t GridOf(std::size_t field) {
  // The four map fields share grid 0 and each later field has its own: kFieldSubMap0 is 4 - 3 = 1
  // and kFieldBox is 7 - 3 = 4.
  return field <= kFieldSlideSpeed ? 0 : field - kFieldSlideSpeed;
}

}  // namespace

CellRect ClipToMap(const Stage& stage, const CellRect& rect) {
  // Only the upper edges need limiting, as coordinates are unsigned. A rectangle wholly beyond the
  // map ends up with left or bottom at or past the limited edge, and is returned as the default
  // empty one.
  CellRect clipped{rect.left, rect.bottom, std::min(rect.right, stage.map_width),
                   std::min(rect.top, stage.map_height)};
  return clipped.empty() ? CellRect{} : clipped;
}

CellTexts CommonCellTexts(const Stage& stage, const CellRect& rect) {
  const CellRect cells = ClipToMap(stage, rect);
  if (cells.empty()) return CellTexts{};
  // Starts from the lower left cell's texts; the fields in which another cell differs are blanked
  // at the end.
  CellTexts texts = ShowCellTexts(stage, cells.left, cells.bottom);
  if (cells.width() == 1 && cells.height() == 1) return texts;
  texts[0] = Format("(%u,%u)-(%u,%u)", static_cast<unsigned>(cells.left),
                    static_cast<unsigned>(cells.bottom), static_cast<unsigned>(cells.right - 1),
                    static_cast<unsigned>(cells.top - 1));
  // The bits in which some cell differs from the first, by grid; a grid that lacks a cell differs
  // everywhere.
  std::array<std::optional<uint32_t>, 5> first;
  std::array<uint32_t, 5> differing{};
  for (std::size_t g = 0; g < kGrids.size(); ++g) {
    first[g] = ReadCell(stage, kGrids[g], cells.left, cells.bottom);
    if (!first[g]) differing[g] = 0xFFFFFFFFu;
  }
  for (uint32_t row = cells.bottom; row < cells.top; ++row) {
    for (uint32_t column = cells.left; column < cells.right; ++column) {
      for (std::size_t g = 0; g < kGrids.size(); ++g) {
        // Nothing more can be learned once every bit differs. The test also protects the
        // dereference of first[g] below, since a grid without a first cell was marked this way
        // above.
        if (differing[g] == 0xFFFFFFFFu) continue;
        const std::optional<uint32_t> word = ReadCell(stage, kGrids[g], column, row);
        // Gathers the differing bits over all cells. Map words 0x01020304 and 0x01050304 give
        // 0x00070000, which meets only the mask 0x00FF0000, so the terrain text alone is cleared.
        differing[g] |= word ? (*word ^ *first[g]) : 0xFFFFFFFFu;
      }
    }
  }
  for (std::size_t field = 0; field < kInspectorFieldCount; ++field) {
    const std::size_t g = GridOf(field);
    const uint32_t bits = g == 0 ? kMapFieldBits[field] : 0xFFFFFFFFu;
    if ((differing[g] & bits) != 0) texts[field + 1].clear();
  }
  return texts;
}

CellFieldMask ChangedFields(const CellTexts& shown, const CellTexts& now) {
  CellFieldMask mask;
  for (std::size_t field = 0; field < kInspectorFieldCount; ++field) {
    // Text 0 is the position, hence the shift by one. The comparison is of text, so two spellings
    // of one value count as a change.
    mask[field] = shown[field + 1] != now[field + 1];
  }
  return mask;
}

CellsChange MaskedCellsChange(const Stage& stage, const CellRect& rect, const CellTexts& texts,
                              CellFieldMask mask, uint32_t focus_column, uint32_t focus_row) {
  CellsChange change;
  change.focus_column = focus_column;
  change.focus_row = focus_row;
  const CellRect cells = ClipToMap(stage, rect);
  if (cells.empty() || mask.none()) return change;
  // The values every text stands for, whatever a cell held; the map word is taken apart by the
  // bits of its fields.
  const CellValues values = CellValuesOf(texts);
  std::array<uint32_t, 5> bits{};
  for (std::size_t field = 0; field < kInspectorFieldCount; ++field) {
    if (!mask[field]) continue;
    const std::size_t g = GridOf(field);
    // A field whose text gives no value adds no bits, so its grid is passed over below and keeps
    // its words.
    if (g != 0 && !values[g]) continue;
    bits[g] |= g == 0 ? kMapFieldBits[field] : 0xFFFFFFFFu;
  }
  for (std::size_t g = 0; g < kGrids.size(); ++g) {
    if (bits[g] == 0 || !values[g]) continue;
    for (uint32_t row = cells.bottom; row < cells.top; ++row) {
      for (uint32_t column = cells.left; column < cells.right; ++column) {
        const std::optional<uint32_t> before = ReadCell(stage, kGrids[g], column, row);
        if (!before) continue;
        // Keeps the bits outside the mask and takes the rest from the texts: with 0x01020304 in
        // the cell, bits 0x0000FF00 and a value of 0x00000900, the result is 0x01020904.
        const uint32_t after = (*before & ~bits[g]) | (*values[g] & bits[g]);
        if (after != *before) change.words[g].push_back(CellWord{column, row, *before, after});
      }
    }
  }
  return change;
}

}  // namespace quillmere
