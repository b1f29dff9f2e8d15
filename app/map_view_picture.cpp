#include "app/map_view_picture.h"

#include <algorithm>

namespace quillmere {
namespace {

// The most parts a kept picture waits to have drawn again.
constexpr std::size_t kMaxStaleParts = 256;

}  // namespace

void MapViewPicture::Recreate(int view_width, int view_height) {
  const Stage& stage = document_.stage();
  if (!ZoomStepFits(stage, view_width, view_height, zoom_)) zoom_ = ZoomStep();
  size_ = BackBufferSize(stage, view_width, view_height);
  zoomed_size_ = ZoomedPictureSize(stage, view_width, view_height, zoom_);
  picture_ = Surface();
  current_ = false;
}

bool MapViewPicture::FollowViewSize(int view_width, int view_height) {
  const Stage& stage = document_.stage();
  const BufferSize size = BackBufferSize(stage, view_width, view_height);
  if (size.width != size_.width || size.height != size_.height) {
    if (!CheckBackBufferSize(stage, view_width, view_height)) return false;
    size_ = size;
  }
  if (!ZoomStepFits(stage, view_width, view_height, zoom_)) zoom_ = ZoomStep();
  zoomed_size_ = ZoomedPictureSize(stage, view_width, view_height, zoom_);
  return true;
}

void MapViewPicture::SetZoom(ZoomStep zoom, int view_width, int view_height) {
  zoom_ = zoom;
  zoomed_size_ = ZoomedPictureSize(document_.stage(), view_width, view_height, zoom_);
  current_ = false;
}

void MapViewPicture::SetOverlay(Overlay overlay) {
  overlay_ = overlay;
  current_ = false;
}

const MarkerIndex& MapViewPicture::Markers() const {
  const BufferSize markers = MarkerPictureSize(zoomed_size_, zoom_);
  return document_.markers(markers.width, markers.height);
}

ZoomedSource MapViewPicture::Source(const DisplayOptions& options) const {
  return ZoomedSource{
      document_.stage(), options, document_.focus(), *resources_, resources_->tile_means,
      &Markers(),        zoom_,   overlay_};
}

bool MapViewPicture::Draw(const DisplayOptions& options, const ViewPlace& place) {
  if (!document_.stage().loaded() || resources_ == nullptr || place.width <= 0 ||
      place.height <= 0 || place.hpos < 0 || place.vpos < 0 ||
      int64_t{place.hpos} + place.width > zoomed_size_.width ||
      int64_t{place.vpos} + place.height > zoomed_size_.height) {
    picture_ = Surface();
    current_ = false;
    return false;
  }
  if (picture_.width() != place.width || picture_.height() != place.height) {
    picture_ = Surface(place.width, place.height, kBackBufferGround);
  }
  picture_.SetOrigin(place.hpos, place.vpos);
  // The whole view, drawn in place: every pixel of it is written.
  const ZoomedSource source = Source(options);
  Fill(source, picture_);
  current_ = true;
  return true;
}

void MapViewPicture::DrawPart(const DisplayOptions& options, int64_t left, int64_t top,
                              int64_t right, int64_t bottom) {
  if (resources_ == nullptr || left >= right || top >= bottom) return;
  // Drawn into a surface of its own at its place in the picture, then copied into the view's
  // picture: a part drawn alone has the pixels of the whole picture.
  Surface part(static_cast<int>(right - left), static_cast<int>(bottom - top), kBackBufferGround);
  part.SetOrigin(left, top);
  const ZoomedSource source = Source(options);
  Fill(source, part);
  picture_.CopyRect(part, 0, 0, part.width(), part.height(), left, top);
}

bool MapViewPicture::Scroll(const DisplayOptions& options, const ViewPlace& place) {
  const int64_t hpos = place.hpos;
  const int64_t vpos = place.vpos;
  const int64_t w = picture_.width();
  const int64_t h = picture_.height();
  // The picture moves with the view and only what the step uncovers is drawn, while it shows the
  // current state; after a change without a redraw (moving a row) the whole view is drawn, so
  // every scroll shows a picture equal to a full redraw's.
  if (!current_ || w != place.width || h != place.height || hpos < 0 || vpos < 0 ||
      hpos + w > zoomed_size_.width || vpos + h > zoomed_size_.height) {
    return false;
  }
  const int64_t dx = hpos - picture_.origin_x();
  const int64_t dy = vpos - picture_.origin_y();
  if (dx <= -w || dx >= w || dy <= -h || dy >= h) return false;
  picture_.MoveOrigin(hpos, vpos);
  if (dx > 0) DrawPart(options, hpos + w - dx, vpos, hpos + w, vpos + h);
  if (dx < 0) DrawPart(options, hpos, vpos, hpos - dx, vpos + h);
  if (dy > 0) DrawPart(options, hpos, vpos + h - dy, hpos + w, vpos + h);
  if (dy < 0) DrawPart(options, hpos, vpos, hpos + w, vpos - dy);
  return true;
}

std::optional<std::vector<PictureRect>> MapViewPicture::RedrawSelectionChange(
    const DisplayOptions& options, const ViewPlace& place, const Selection& before) {
  // Only a picture that shows the current place and size can be drawn again in parts.
  if (!IsCurrent(place)) return std::nullopt;
  std::vector<PictureRect> drawn;
  // Outside the old and the new selection's outlines the picture is what it was; inside them a
  // part drawn alone has the pixels of the whole picture.
  for (const Selection& outlined : {before, document_.focus()}) {
    const std::optional<PictureRect> outline =
        ZoomedSelectionOutline(document_.stage(), outlined, zoom_);
    if (!outline) continue;
    const PictureRect part{std::max(outline->left, picture_.origin_x()),
                           std::max(outline->top, picture_.origin_y()),
                           std::min(outline->right, picture_.origin_x() + place.width),
                           std::min(outline->bottom, picture_.origin_y() + place.height)};
    if (part.left >= part.right || part.top >= part.bottom) continue;
    DrawPart(options, part.left, part.top, part.right, part.bottom);
    drawn.push_back(part);
  }
  return drawn;
}

bool MapViewPicture::KeepsWholeMap() const {
  return zoom_.index() <= 1 && OverviewPicture::CanKeep(document_.stage(), zoom_);
}

void MapViewPicture::StageChanged(const ChangeSummary& summary) {
  const uint32_t map_height = document_.stage().map_height;
  if (!layer_.empty()) {
    if (summary.whole_stage || layer_stale_.size() > kMaxStaleParts) {
      layer_.Clear();
      layer_stale_.clear();
    } else {
      for (const CellRect& cells : summary.cells) {
        if (!cells.empty()) layer_stale_.push_back(cells);
      }
    }
  }
  for (KeptMap& kept : kept_) {
    if (kept.picture.empty()) continue;
    // A long run of changes made at another step is cheaper drawn again whole when next needed.
    if (summary.whole_stage || kept.stale.size() > kMaxStaleParts) {
      kept.picture.Clear();
      kept.stale.clear();
      continue;
    }
    const ZoomStep step = kept.picture.zoom();
    for (const CellRect& cells : summary.cells) {
      if (cells.empty()) continue;
      kept.stale.push_back(ZoomedReach(
          CellsReach(cells.left, cells.bottom, cells.right, cells.top, map_height), step));
    }
    for (const MarkerSpot& spot : summary.markers) {
      kept.stale.push_back(ZoomedReach(MarkerReach(spot.x, spot.y, map_height), step));
    }
  }
}

namespace {

bool SameOptions(const DisplayOptions& a, const DisplayOptions& b) {
  return a.appearance == b.appearance && a.boxes == b.boxes && a.markers == b.markers &&
         a.moving_terrain == b.moving_terrain;
}

bool SameSelection(const Selection& a, const Selection& b) {
  if (a.selection_mode != b.selection_mode) return false;
  if (a.selection_mode == kCellSelected) {
    return a.selected_cell_x == b.selected_cell_x && a.selected_cell_y == b.selected_cell_y;
  }
  if (a.selection_mode == kObjectSelected) {
    return a.selected_object_kind == b.selected_object_kind &&
           a.selected_object_index == b.selected_object_index;
  }
  return true;
}

}  // namespace

void MapViewPicture::UpdateKept(KeptMap& kept, const ZoomedSource& source) {
  if (kept.picture.empty() || kept.picture.zoom() != source.zoom ||
      !SameOptions(kept.options, source.options) || kept.overlay != source.overlay) {
    kept.stale.clear();
    if (!kept.picture.Draw(source)) return;
    kept.options = source.options;
    kept.overlay = source.overlay;
    kept.selection = source.selection;
    return;
  }
  for (const PictureRect& rect : kept.stale) kept.picture.Redraw(source, rect);
  kept.stale.clear();
  // The selection's outlines where it was and where it is; the stage's own changes are drawn
  // above, and outside both outlines the selection changes no pixel.
  if (!SameSelection(kept.selection, source.selection)) {
    for (const Selection& outlined : {kept.selection, source.selection}) {
      if (const std::optional<PictureRect> outline =
              ZoomedSelectionOutline(source.stage, outlined, source.zoom)) {
        kept.picture.Redraw(source, *outline);
      }
    }
    kept.selection = source.selection;
  }
}

void MapViewPicture::UpdateLayer(const ZoomedSource& source) {
  if (!layer_.Fits(source)) {
    layer_stale_.clear();
    layer_.Make(source);
    return;
  }
  for (const CellRect& cells : layer_stale_) {
    layer_.RedrawChanged(source, cells.left, cells.bottom, cells.right, cells.top);
  }
  layer_stale_.clear();
}

void MapViewPicture::Fill(const ZoomedSource& source, Surface& target) {
  if (!KeepsWholeMap()) {
    if (zoom_.Small() && zoom_.cell_pixels() >= 4 && CellLayer::CanKeep(source.stage)) {
      UpdateLayer(source);
      ZoomedSource with_cells = source;
      with_cells.cells = &layer_;
      DrawZoomedPart(with_cells, target);
      return;
    }
    DrawZoomedPart(source, target);
    return;
  }
  KeptMap& kept = kept_[static_cast<std::size_t>(zoom_.index())];
  UpdateKept(kept, source);
  kept.picture.DrawPart(source, target);
}

bool MapViewPicture::IsCurrent(const ViewPlace& place) const {
  return current_ && picture_.width() == place.width && picture_.height() == place.height &&
         picture_.origin_x() == place.hpos && picture_.origin_y() == place.vpos;
}

Selection MapViewPicture::PickAt(int64_t px, int64_t py) const {
  return PickAtZoomedPoint(document_.stage(), px, py, zoom_, &Markers());
}

MapPoint MapViewPicture::MapPointAt(int64_t px, int64_t py) const {
  return ZoomedPictureToMapPoint(px, py, document_.stage().map_height, zoom_);
}

std::optional<CellPosition> MapViewPicture::CellAt(int64_t px, int64_t py) const {
  const Stage& stage = document_.stage();
  return ZoomedCellAt(px, py, stage.map_width, stage.map_height, zoom_);
}

}  // namespace quillmere
