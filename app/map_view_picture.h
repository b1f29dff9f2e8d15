// The map view's picture: the part of the map picture that the view shows at its scroll positions
// and zoom step, kept between paints and drawn again only where the view moved or the stage or the
// selection changed. It knows the document it draws, not the widgets: the window hands it the
// view's place and the display options, and paints what it holds.
//
// At 1 and 2 pixels a cell a view shows so many cells and objects of a large map that drawing them
// for every frame would be slow: there the whole map's picture is kept (OverviewPicture, where it
// can be kept), the view copied from it, and only what a change changed drawn again in it. Both
// steps keep theirs while the view is at another step, so zooming back costs a copy. At 4 and 8
// pixels the whole map's picture is too large to keep; there the colour of each cell is kept
// (CellLayer), made again only where a change changed cells, and the view spreads it over the
// cells' squares and draws the rest (the grid, the dots, the selection) over it.
#pragma once

#include "document/cell_position.h"
#include "document/selection.h"
#include "editing/change_summary.h"
#include "editing/stage_document.h"
#include "resources/resources.h"
#include "view/back_buffer.h"
#include "view/cell_layer.h"
#include "view/map_renderer.h"
#include "view/marker_index.h"
#include "view/overlay.h"
#include "view/overview.h"
#include "view/surface.h"
#include "view/viewport.h"
#include "view/zoom_step.h"
#include "view/zoomed_renderer.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace quillmere {

// Where the view lies on the picture: its size and the scroll positions (the picture's pixel at
// the view's top-left corner).
struct ViewPlace {
  int width = 0;
  int height = 0;
  int hpos = 0;
  int vpos = 0;
};

// The view's pixels a wheel notch scrolls at a step: a cell at 16 pixels a cell and above, 16
// pixels below (a cell of 1 pixel a notch would crawl).
constexpr int WheelStepPixels(ZoomStep zoom) {
  return zoom.cell_pixels() > 16 ? zoom.cell_pixels() : 16;
}

class MapViewPicture {
 public:
  // The document must outlive the picture.
  explicit MapViewPicture(const StageDocument& document) : document_(document) {}

  // The drawing resources; nothing is drawn while there are none.
  void SetResources(const Resources* resources) { resources_ = resources; }

  // What the view shows, as the last draw left it: the part of the picture at the scroll positions
  // (the surface's origin), of the view's size; empty before the first draw.
  const Surface& picture() const { return picture_; }
  // The size of the whole 16-pixel map picture (what the screenshot saves): 1 x 1 before the first
  // load.
  BufferSize size() const { return size_; }
  // The size of the picture at the zoom step (at 16 pixels a cell size()).
  BufferSize zoomed_size() const { return zoomed_size_; }
  ZoomStep zoom() const { return zoom_; }
  Overlay overlay() const { return overlay_; }

  // The pictures become those of a view of this size (BackBufferSize, ZoomedPictureSize at the
  // step), nothing drawn yet.
  void Recreate(int view_width, int view_height);
  // After the view changed its size: the pictures at least the view's size, the view's picture
  // kept until it is drawn. False, with nothing changed, when the 16-pixel picture would not fit
  // (CheckBackBufferSize); a zoom step that no longer fits goes back to 16 pixels a cell.
  bool FollowViewSize(int view_width, int view_height);
  // The zoom step becomes zoom for a view of this size (the caller has checked ZoomStepFits); the
  // view's picture must be drawn again.
  void SetZoom(ZoomStep zoom, int view_width, int view_height);
  // The property the cells are coloured by, or none; the view's picture must be drawn again.
  void SetOverlay(Overlay overlay);

  // Draws the whole view at its place. Before the first load, and wherever the view would reach
  // beyond the picture, the picture is emptied (the view keeps the window's plain background);
  // false then.
  bool Draw(const DisplayOptions& options, const ViewPlace& place);
  // The view shown at a new place: what stays in view is moved and only the uncovered strips are
  // drawn. False, with nothing done, when the picture does not show the current state at the
  // view's size or the step uncovers all of it (then the view must be drawn whole).
  bool Scroll(const DisplayOptions& options, const ViewPlace& place);
  // After the selection alone changed from before: draws again only where the old and the new
  // selection's outlines meet the view and returns those parts (in the zoomed picture's pixels).
  // std::nullopt, with nothing done, when the picture does not show the current state at this
  // place and size.
  std::optional<std::vector<PictureRect>> RedrawSelectionChange(const DisplayOptions& options,
                                                                const ViewPlace& place,
                                                                const Selection& before);

  // Whether the picture shows the current state at this place and size.
  bool IsCurrent(const ViewPlace& place) const;
  // The stage, the options or the selection changed without a redraw.
  void Invalidate() { current_ = false; }
  // The stage changed as the summary says: the kept picture is drawn again where it changed when
  // next used.
  void StageChanged(const ChangeSummary& summary);
  // Whether the view is copied from a kept picture of the whole map at the step.
  bool KeepsWholeMap() const;

  // The markers' index for the stage as it stands, for the picture at the step.
  const MarkerIndex& Markers() const;
  // What the picture is drawn from with these options.
  ZoomedSource Source(const DisplayOptions& options) const;

  // Picking at a pixel (px, py) of the zoomed picture: what a click selects (PickAtZoomedPoint),
  // the map point under it (object coordinates), the cell whose square holds it.
  Selection PickAt(int64_t px, int64_t py) const;
  MapPoint MapPointAt(int64_t px, int64_t py) const;
  std::optional<CellPosition> CellAt(int64_t px, int64_t py) const;

 private:
  // Draws the part [left, right) x [top, bottom) of the picture into the view's picture, which
  // lies at its origin.
  void DrawPart(const DisplayOptions& options, int64_t left, int64_t top, int64_t right,
                int64_t bottom);
  // The whole map kept at one step, what it was drawn with, and the parts of it that changes of
  // the stage made stale since.
  struct KeptMap {
    OverviewPicture picture;
    DisplayOptions options;
    Overlay overlay = Overlay::kNone;
    Selection selection;
    std::vector<PictureRect> stale;
  };
  // Draws target from source: from the kept picture at the steps that keep one (brought up to date
  // first), else afresh.
  void Fill(const ZoomedSource& source, Surface& target);
  // A kept picture brought up to date with source: drawn whole when it is empty or was drawn with
  // other options or another overlay, else again where the stage and the selection changed since.
  static void UpdateKept(KeptMap& kept, const ZoomedSource& source);
  // The cells' colours brought up to date with source: made whole when there are none or they were
  // made with other options or another overlay, else again where the stage changed since.
  void UpdateLayer(const ZoomedSource& source);

  const StageDocument& document_;
  const Resources* resources_ = nullptr;
  Surface picture_;
  BufferSize size_{1, 1};
  BufferSize zoomed_size_{1, 1};
  ZoomStep zoom_;
  Overlay overlay_ = Overlay::kNone;
  // picture_ shows the stage, options and selection as they are (a change without a redraw, such
  // as moving a row, clears it).
  bool current_ = false;
  // The whole map kept at 1 and 2 pixels a cell.
  std::array<KeptMap, 2> kept_;
  // The cells' colours kept for 4 and 8 pixels a cell, made when first drawn there, and the cells
  // (columns, screen rows) that changes of the stage made stale since.
  CellLayer layer_;
  std::vector<CellRect> layer_stale_;
};

}  // namespace quillmere
