// The drawing passes of the map picture, in the order RenderMap runs them. Each pass paints through
// the gridded painter (or, after the boxes, straight onto the finished grid) and keeps nothing.
#pragma once

#include "document/selection.h"
#include "document/stage.h"
#include "view/map_painter.h"
#include "view/marker_index.h"
#include "view/surface.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace quillmere {

// The pens of the selection's outlines and of the moving terrain, at every zoom step.
inline constexpr Rgb kSelectedCellPen = MakeRgb(255, 0, 0);
inline constexpr Rgb kSelectedObjectPen = MakeRgb(255, 127, 0);
inline constexpr Rgb kMovingCellPen = MakeRgb(128, 0, 255);
inline constexpr Rgb kMovingBlockPen = MakeRgb(255, 0, 255);

// The collision view's cells: each cell's shape atlas tile and its flag dots; white for a cell the
// map grid does not hold.
void DrawCollisionCells(const Stage& stage, const Surface& shape_atlas, MapPainter& painter);
// The appearance view's cells: SubMap2 fills the whole cell, SubMap1 pixels 3 to 12, SubMap0
// pixels 6 to 9; an empty or missing value leaves what lies beneath (white for SubMap2).
void DrawAppearanceCells(const Stage& stage, MapPainter& painter);
// The map's rectangle in white with its grid, for a stage without a map grid.
void DrawBlankMap(const Stage& stage, MapPainter& painter);
// The moving terrain's cells at their bank's place, each outlined.
void DrawMovingCells(const Stage& stage, const Surface& shape_atlas, MapPainter& painter);
// The outline of each bank's rectangle.
void DrawMovingBlocks(const Stage& stage, MapPainter& painter);
// The boxes of the box grid, column by column, each column from the top; a kind without a sprite
// is drawn as its hexadecimal text. Returns true when such a kind was drawn.
bool DrawBoxes(const Stage& stage, const Surface& box_atlas, MapPainter& painter);
// Where the selected cell's outline lies, in selection mode 1 (the pen draws inside it).
std::optional<PictureRect> SelectedCellOutline(const Stage& stage, const Selection& selection);
// The selected cell's outline, in selection mode 1.
void DrawSelectedCell(const Stage& stage, const Selection& selection, Surface& target);
// The object markers, kind after kind in list order; with an index made from the stage as it
// stands, only those near the target are visited.
void DrawMarkers(const Stage& stage, const MarkerIndex* index, Surface& target);
// True for a box kind drawn as its number: one other than "no box" without a sprite.
bool IsBoxWithoutSprite(uint32_t kind);
// The map's cells whose box has no sprite.
std::size_t CountBoxesWithoutSprite(const Stage& stage);
// Where the selected object's outline lies, in selection mode 2 (the pen draws inside it).
std::optional<PictureRect> SelectedObjectOutline(const Stage& stage, const Selection& selection);
// The selected object's outline, in selection mode 2.
void DrawSelectedObject(const Stage& stage, const Selection& selection, Surface& target);

}  // namespace quillmere
