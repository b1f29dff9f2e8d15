/*
 * Draws the part of the picture that a target surface holds, at whichever zoom step the source
 * names, and works out the selection outline's rectangle for that step. At 16 pixels a cell the
 * layers are painted straight into the target. At 32 and 64 the same 16-pixel drawing goes into a
 * temporary band, whose pixels are then repeated. Smaller steps are handed to DrawSmallStepPart.
 * The target's origin and size alone say which part is wanted, so they must be set before the
 * call.
 */
#include "view/zoomed_renderer.h"

#include "document/coordinates.h"
#include "document/map_cell.h"
#include "document/object_kinds.h"
#include "view/map_painter.h"
#include "view/map_passes.h"
#include "view/viewport.h"
#include "view/zoom_drawing.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace quillmere {

using namespace zoom_detail;

namespace {

// --- 16 pixels a cell ------------------------------------------------------------------------

// The overlay's cells with their grid: each cell in one colour, like the appearance view's
// SubMap2.
void DrawOverlayCells(const Stage& stage, Overlay overlay, MapPainter& painter) {
  const MapPainter::CellRange cells = painter.CellsMeeting(0, 0, 0, 0);
  if (cells.empty()) return;
  const std::size_t stride = static_cast<std::size_t>(painter.target().width());
  std::vector<Rgb> colours(static_cast<std::size_t>(cells.end_column - cells.first_column));
  for (int64_t y = cells.first_row; y < cells.end_row; ++y) {
    const int64_t py = y * kCell;
    OverlayRow(stage, overlay, FlipRow(stage.map_height, y), cells.first_column, colours);
    const CellBand band = BandOf(painter, cells, py);
    for (int64_t c = cells.first_column; c < cells.end_column; ++c) {
      // Cells outside the band go through the painter one at a time. Those inside are written
      // below through plain pointers without bounds checks, so the band may hold only cells that
      // lie entirely in the target.
      if (c < band.first || c >= band.end) {
        painter.Solid(colours[static_cast<std::size_t>(c - cells.first_column)], c * kCell, py);
      }
    }
    if (band.empty()) continue;
    const auto count = static_cast<std::size_t>(band.end - band.first);
    const Rgb* band_colours = colours.data() + (band.first - cells.first_column);
    Rgb* row0 = painter.At(band.first * kCell, py);
    // Each cell's top row and left column are black, leaving 15 x 15 pixels for its colour.
    std::fill_n(row0, count * kCell, kBlack);  // the horizontal grid line
    for (int row = 1; row < kCell; ++row) {
      Rgb* to = row0 + static_cast<std::size_t>(row) * stride;
      for (std::size_t i = 0; i < count; ++i) {
        to[0] = kBlack;  // the vertical grid line
        std::fill_n(to + 1, kCell - 1, band_colours[i]);
        to += kCell;
      }
    }
  }
}

// Paints from back to front: ground, cells, the selected cell's outline, markers, the selected
// object's outline. A later layer covers an earlier one, so the order of the calls matters.
void DrawSixteen(const ZoomedSource& source, Surface& target) {
  FillGroundBesideMap(source.stage, kBackBufferGround, target);
  // RenderMapPart receives the options, selection and markers itself, so the separate layers below
  // are for overlays alone.
  if (source.overlay == Overlay::kNone) {
    RenderMapPart(source.stage, source.options, source.selection, source.atlases, source.markers,
                  target);
    return;
  }
  MapPainter painter(source.stage, target);
  // The test looks at map_cells whichever grid the overlay takes its colours from.
  if (!source.stage.map_cells) {
    DrawBlankMap(source.stage, painter);
  } else {
    DrawOverlayCells(source.stage, source.overlay, painter);
  }
  DrawSelectedCell(source.stage, source.selection, target);
  if (source.options.markers) DrawMarkers(source.stage, source.markers, target);
  // Called whether or not the markers option is set.
  DrawSelectedObject(source.stage, source.selection, target);
}

// Writes count cells of Z pixels each in their colours, from out on.

// --- 32 and 64 pixels a cell: the 16-pixel picture's pixels repeated -------------------------

void DrawRepeated(const ZoomedSource& source, Surface& target) {
  const int64_t f = source.zoom.repeat();
  const PictureRect want = PartOf(target);
  // Rounded outward twice, to whole pixels and then to whole cells: with f = 2, columns [37, 100)
  // become [18, 50) and then [16, 64).
  PictureRect part = SixteenPixelPart(want, source.zoom);
  // Whole cells, so that the cells are drawn a row of them at a time.
  part.left = FloorDiv(part.left, kCell) * kCell;
  part.top = FloorDiv(part.top, kCell) * kCell;
  part.right = CeilDiv(part.right, kCell) * kCell;
  part.bottom = CeilDiv(part.bottom, kCell) * kCell;
  // A few rows of cells at a time, drawn and then spread over the target's rows.
  constexpr int64_t kBandRows = 4 * kCell;
  // Holding at most 64 rows keeps the temporary surface small however tall the target is.
  Surface band(static_cast<int>(part.right - part.left),
               static_cast<int>(std::min(kBandRows, part.bottom - part.top)));
  for (int64_t band_top = part.top; band_top < part.bottom; band_top += kBandRows) {
    // The last band is cut to what is left: 80 rows are drawn as 64 and 16. The new surface needs
    // its origin set again, which the next step does for every band.
    if (band_top + band.height() > part.bottom) {
      band = Surface(band.width(), static_cast<int>(part.bottom - band_top));
    }
    band.SetOrigin(part.left, band_top);
    DrawSixteen(source, band);
    // The part was widened to whole cells, so a band can reach beyond the target. These limits
    // keep ty within the rows RowAt can address.
    const int64_t first = std::max(want.top, band_top * f);
    const int64_t end = std::min(want.bottom, (band_top + band.height()) * f);
    const Rgb* last_row = nullptr;
    int64_t last_source = -1;
    for (int64_t ty = first; ty < end; ++ty) {
      Rgb* out = RowAt(target, ty);
      const int64_t sy = FloorDiv(ty, f);
      // Target rows from the same source row are equal, so only the first is spread out. With f =
      // 4, rows 8 to 11 all show source row 2: one is built and three are copied.
      if (sy == last_source) {
        std::memcpy(out, last_row, static_cast<std::size_t>(target.width()) * sizeof(Rgb));
        continue;
      }
      const Rgb* from = band.pixels().data() + static_cast<std::size_t>(sy - band_top) *
                                                   static_cast<std::size_t>(band.width());
      // A source pixel cut by the left side, the whole ones, and one cut by the right side.
      int64_t tx = want.left;
      int64_t sx = FloorDiv(tx, f);
      // With f = 4 and a left side at 6, pixels 6 and 7 come from source pixel 1, and whole pixels
      // start at 8. The stop is also held to want.right, for a target narrower than that.
      if (tx % f != 0) {
        const int64_t stop = std::min((sx + 1) * f, want.right);
        for (; tx < stop; ++tx) *out++ = from[sx - part.left];
        ++sx;
      }
      const int64_t whole = (want.right - tx) / f;
      // Only the 32 and 64 pixel steps come here, so f is 2 or 4. Another repeating step would
      // need its own case.
      if (f == 2) {
        SpreadCells<2>(from + (sx - part.left), whole, out);
      } else {
        SpreadCells<4>(from + (sx - part.left), whole, out);
      }
      out += whole * f;
      tx += whole * f;
      sx += whole;
      // Fewer than f pixels are left, all showing the same source pixel.
      for (; tx < want.right; ++tx) *out++ = from[sx - part.left];
      last_row = RowAt(target, ty);
      last_source = sy;
    }
  }
}

}  // namespace

void DrawZoomedPart(const ZoomedSource& source, Surface& target) {
  // An empty target is turned away here, so the drawing functions can count on at least one pixel.
  if (target.width() == 0 || target.height() == 0) return;
  if (source.zoom.DrawsAtSixteen()) {
    DrawSixteen(source, target);
  } else if (source.zoom.Repeats()) {
    DrawRepeated(source, target);
  } else {
    DrawSmallStepPart(source, target);
  }
}

// Goes from a zoomed size to 16-pixel units. Below 16 the margin is added before scaling: at 4
// pixels a cell, a width of 100 gives 106 * 4 = 424. At the repeating steps a partly shown pixel
// counts whole: at 32, 101 gives 51.
BufferSize MarkerPictureSize(BufferSize zoomed, ZoomStep zoom) {
  if (zoom.Small()) {
    const int64_t span = kCell / zoom.cell_pixels();
    return {(zoomed.width + kSmallStepReach) * span, (zoomed.height + kSmallStepReach) * span};
  }
  const int64_t f = zoom.repeat();
  return {CeilDiv(zoomed.width, f), CeilDiv(zoomed.height, f)};
}

std::optional<PictureRect> ZoomedSelectionOutline(const Stage& stage, const Selection& selection,
                                                  ZoomStep zoom) {
  if (!zoom.Small()) {
    const std::optional<PictureRect> outline = SelectionOutline(stage, selection);
    if (!outline) return std::nullopt;
    return ZoomedReach(*outline, zoom);
  }
  if (selection.selection_mode == kCellSelected) {
    return SmallCellOutline(stage, selection, zoom.cell_pixels());
  }
  // The index is signed and must be tested before the cast below, which would turn -1 into a huge
  // number.
  if (selection.selection_mode != kObjectSelected || selection.selected_object_index < 0) {
    return std::nullopt;
  }
  const std::optional<ObjectPoint> p =
      ObjectPositionOf(stage, selection.selected_object_kind,
                       static_cast<std::size_t>(selection.selected_object_index));
  if (!p) return std::nullopt;
  const PicturePoint at = ZoomedObjectPoint(p->x, p->y, stage.map_height, zoom);
  // The size is the same at each small step, 10 pixels a side. Its half, 5, must not exceed
  // kSmallStepReach, or ZoomedReach would miss the outline's edge.
  return PictureRect{at.x - kSmallObjectOutline, at.y - kSmallObjectOutline,
                     at.x + kSmallObjectOutline, at.y + kSmallObjectOutline};
}

}  // namespace quillmere
