/*
 * Draws the map at one pixel a cell and keeps the result. Make records the options and overlay it
 * drew with, and Fits compares them with a later source. The redraw methods replace only a
 * rectangle and leave that record alone, so a changed option or overlay needs Make again.
 */
#include "view/cell_layer.h"

#include "view/zoom_drawing.h"
#include "view/zoom_step.h"
#include "view/zoomed_renderer.h"

#include <algorithm>

namespace quillmere {
namespace {

// source as the layer is drawn from it: at 1 pixel a cell, without the selection.
ZoomedSource LayerSource(const ZoomedSource& source) {
  return ZoomedSource{source.stage,           source.options, Selection{},
                      source.atlases,         source.means,   nullptr,
                      ZoomStep::FromIndex(0), source.overlay, nullptr};
}

}  // namespace

bool CellLayer::CanKeep(const Stage& stage) {
  const int64_t width = stage.map_width;
  const int64_t height = stage.map_height;
  // Dividing avoids overflowing the product of two large sides, and the earlier tests rule out a
  // zero divisor. A height of 8192 allows widths up to 4096.
  return width > 0 && height > 0 && width <= kMaxCells / height;
}

bool CellLayer::Make(const ZoomedSource& source) {
  Clear();
  if (!CanKeep(source.stage)) return false;
  colours_ = Surface(static_cast<int>(source.stage.map_width),
                     static_cast<int>(source.stage.map_height), kMapWhite);
  options_ = source.options;
  overlay_ = source.overlay;
  zoom_detail::DrawCellLayerPart(LayerSource(source), colours_);
  return true;
}

void CellLayer::Redraw(const ZoomedSource& source, int64_t left, int64_t top, int64_t right,
                       int64_t bottom) {
  if (empty()) return;
  left = std::max<int64_t>(left, 0);
  top = std::max<int64_t>(top, 0);
  right = std::min<int64_t>(right, colours_.width());
  bottom = std::min<int64_t>(bottom, colours_.height());
  if (left >= right || top >= bottom) return;
  Surface part(static_cast<int>(right - left), static_cast<int>(bottom - top), kMapWhite);
  // The origin gives the part its place in the map, so the drawing code that fills the whole layer
  // can fill this piece too.
  part.SetOrigin(left, top);
  zoom_detail::DrawCellLayerPart(LayerSource(source), part);
  colours_.CopyRect(part, 0, 0, part.width(), part.height(), left, top);
}

void CellLayer::RedrawChanged(const ZoomedSource& source, uint32_t left, uint32_t bottom,
                              uint32_t right, uint32_t top) {
  using zoom_detail::CeilDiv;
  using zoom_detail::FloorDiv;
  using zoom_detail::kCell;
  if (left >= right || bottom >= top) return;
  // The reach is in pixels, so its edges are rounded outwards to whole cells: with 16-pixel cells,
  // 24 to 40 becomes columns 1 to 3, the end excluded.
  const PictureRect reach = CellsReach(left, bottom, right, top, source.stage.map_height);
  Redraw(source, FloorDiv(reach.left, kCell), FloorDiv(reach.top, kCell),
         CeilDiv(reach.right, kCell), CeilDiv(reach.bottom, kCell));
}

bool CellLayer::Fits(const ZoomedSource& source) const {
  // Compares the map's size but not its contents, so edited cells must be redrawn separately.
  return !empty() && colours_.width() == int64_t{source.stage.map_width} &&
         colours_.height() == int64_t{source.stage.map_height} &&
         options_.appearance == source.options.appearance &&
         options_.boxes == source.options.boxes &&
         options_.moving_terrain == source.options.moving_terrain && overlay_ == source.overlay;
}

void CellLayer::Clear() {
  colours_ = Surface();
  options_ = DisplayOptions{};
  overlay_ = Overlay::kNone;
}

}  // namespace quillmere
