// Drawing the whole stage map into the back buffer: the passes in their order.
#include "view/map_renderer.h"

#include "view/map_painter.h"
#include "view/map_passes.h"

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

}  // namespace quillmere
