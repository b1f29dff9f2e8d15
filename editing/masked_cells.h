// Editing many cells at once with the inspector: the texts the cells of a rectangle have in
// common, which fields the user changed, and a change that writes only those fields into each
// cell, leaving every other bit of it as it was.
#pragma once

#include "catalogue/cell_properties.h"
#include "document/stage.h"
#include "editing/cell_rect.h"
#include "objects/stage_change.h"

#include <bitset>
#include <cstddef>
#include <cstdint>

namespace quillmere {

// The eight fields the inspector edits, 1017 to 1024: the four parts of the map word, the three
// SubMap words and the box. Field f is shown in CellTexts[f + 1].
enum InspectorField : std::size_t {
  kFieldShape,
  kFieldTerrain,
  kFieldMaterial,
  kFieldSlideSpeed,
  kFieldSubMap0,
  kFieldSubMap1,
  kFieldSubMap2,
  kFieldBox,
  kInspectorFieldCount,
};
using CellFieldMask = std::bitset<kInspectorFieldCount>;

// The texts that show the cells of rect (clipped to the map): each field's text where every cell
// holds the same value in it, an empty text where they differ or where a grid does not hold every
// cell. The position reads "(%u,%u)" for one cell and "(%u,%u)-(%u,%u)" (lower left, upper right)
// for more. All texts empty when rect holds no cell of the map.
CellTexts CommonCellTexts(const Stage& stage, const CellRect& rect);

// The fields whose text differs between what the inspector showed and what it holds now (the
// position text is not a field).
CellFieldMask ChangedFields(const CellTexts& shown, const CellTexts& now);

// Writing the fields of mask, read from texts as the inspector reads them, into every cell of rect
// (clipped to the map): the other bits of the map word, and the grids of the other fields, keep
// what each cell holds. Only words that would change are held; cells a grid does not hold are left
// out, and so is a SubMap field whose "0x" pattern matches nothing. The focus is
// (focus_column, focus_row).
CellsChange MaskedCellsChange(const Stage& stage, const CellRect& rect, const CellTexts& texts,
                              CellFieldMask mask, uint32_t focus_column, uint32_t focus_row);

// rect clipped to the cells of the map.
CellRect ClipToMap(const Stage& stage, const CellRect& rect);

}  // namespace quillmere
