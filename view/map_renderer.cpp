// Drawing the whole stage map into the back buffer: the passes in their order.
#include "view/map_renderer.h"

#include "view/map_painter.h"
#include "view/map_passes.h"

#include <algorithm>
#include <cstdint>

namespace quillmere {

bool RenderMap(const Stage& stage, const DisplayOptions& options, const Selection& selection,
               const MapAtlases& atlases, Surface& back_buffer) {
  RenderMapPart(stage, options, selection, atlases, nullptr, back_buffer);
  return ShowsBoxWarning(stage, options);
}

bool ShowsBoxWarning(const Stage& stage, const DisplayOptions& options) {
  return options.boxes && CountBoxesWithoutSprite(stage) > 0;
}

void RenderMapPart(const Stage& stage, const DisplayOptions& options, const Selection& selection,
                   const MapAtlases& atlases, const MarkerIndex* markers, Surface& back_buffer) {
  MapPainter painter(stage, back_buffer);

  // The white background and the cells, each cell drawn whole over its own part of the
  // background, so the background is painted only where there are no cells.
  if (!stage.map_cells) {
    DrawBlankMap(stage, painter);
  } else if (options.appearance) {
    DrawAppearanceCells(stage, painter);
  } else {
    DrawCollisionCells(stage, atlases.shape_atlas, painter);
  }

  if (!options.appearance && options.moving_terrain) {
    DrawMovingCells(stage, atlases.shape_atlas, painter);
    DrawMovingBlocks(stage, painter);
  }

  if (options.boxes) DrawBoxes(stage, atlases.box_atlas, painter);

  // The grid is complete at this point (see MapPainter).
  DrawSelectedCell(stage, selection, back_buffer);
  if (options.markers) DrawMarkers(stage, markers, back_buffer);
  DrawSelectedObject(stage, selection, back_buffer);
}

std::optional<PictureRect> SelectionOutline(const Stage& stage, const Selection& selection) {
  if (auto cell = SelectedCellOutline(stage, selection)) return cell;
  return SelectedObjectOutline(stage, selection);
}

void FillGroundBesideMap(const Stage& stage, Rgb ground, Surface& target) {
  const int64_t map_right = int64_t{stage.map_width} * kCellPixels;
  const int64_t map_bottom = int64_t{stage.map_height} * kCellPixels;
  const int64_t left = target.origin_x();
  const int64_t top = target.origin_y();
  const int64_t right = left + target.width();
  const int64_t bottom = top + target.height();
  // Above and below the map across the whole target, then left and right of it beside the map.
  target.FillRect(left, top, right, std::min<int64_t>(bottom, 0), ground);
  target.FillRect(left, std::max(top, map_bottom), right, bottom, ground);
  const int64_t band_top = std::max<int64_t>(top, 0);
  const int64_t band_bottom = std::min(bottom, map_bottom);
  target.FillRect(left, band_top, std::min<int64_t>(right, 0), band_bottom, ground);
  target.FillRect(std::max(left, map_right), band_top, right, band_bottom, ground);
}

}  // namespace quillmere
