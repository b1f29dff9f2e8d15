/*
 * Keeps one surface with the whole map drawn at one zoom step, so that later frames can copy from
 * it. Draw replaces the surface, Redraw patches a rectangle of it, and DrawPart fills a caller's
 * surface from it and draws what it lacks. All three leave the drawing to DrawZoomedPart, which
 * learns from a surface's origin and size which part to draw.
 */
#include "view/overview.h"

#include <algorithm>

namespace quillmere {

bool OverviewPicture::CanKeep(const Stage& stage, ZoomStep zoom) {
  const int64_t width = int64_t{stage.map_width} * zoom.cell_pixels();
  const int64_t height = int64_t{stage.map_height} * zoom.cell_pixels();
  // Dividing the limit avoids a product that could overflow; height > 0 is tested first, so the
  // division is defined. At 16 pixels a cell, a 512 x 256 map gives 8192 <= 33554432 / 4096 = 8192
  // and is just kept.
  return width > 0 && height > 0 && width <= kMaxPixels / height;
}

bool OverviewPicture::Draw(const ZoomedSource& source) {
  Clear();
  if (!CanKeep(source.stage, source.zoom)) return false;
  const int z = source.zoom.cell_pixels();
  // CanKeep has bounded both sides by kMaxPixels, so these products fit an int.
  picture_ = Surface(static_cast<int>(source.stage.map_width) * z,
                     static_cast<int>(source.stage.map_height) * z, kBackBufferGround);
  zoom_ = source.zoom;
  DrawZoomedPart(source, picture_);
  return true;
}

void OverviewPicture::Redraw(const ZoomedSource& source, const PictureRect& rect) {
  if (empty()) return;
  const int64_t left = std::max<int64_t>(rect.left, 0);
  const int64_t top = std::max<int64_t>(rect.top, 0);
  const int64_t right = std::min<int64_t>(rect.right, picture_.width());
  const int64_t bottom = std::min<int64_t>(rect.bottom, picture_.height());
  if (left >= right || top >= bottom) return;
  Surface part(static_cast<int>(right - left), static_cast<int>(bottom - top));
  part.SetOrigin(left, top);
  DrawZoomedPart(source, part);
  picture_.CopyRect(part, 0, 0, part.width(), part.height(), left, top);
}

// Compares size and zoom, not contents: after an edit the old pixels still fit until Redraw or
// Draw replaces them.
bool OverviewPicture::Fits(const ZoomedSource& source) const {
  const int64_t z = source.zoom.cell_pixels();
  return !empty() && source.zoom == zoom_ &&
         picture_.width() == int64_t{source.stage.map_width} * z &&
         picture_.height() == int64_t{source.stage.map_height} * z;
}

void OverviewPicture::DrawPart(const ZoomedSource& source, Surface& target) const {
  if (target.width() == 0 || target.height() == 0) return;
  const int64_t left = target.origin_x(), top = target.origin_y();
  const int64_t right = left + target.width(), bottom = top + target.height();
  // What the kept picture holds of the target.
  const int64_t in_left = std::max<int64_t>(left, 0);
  const int64_t in_top = std::max<int64_t>(top, 0);
  // Without a fit the inner rectangle is empty, so inside is 0 and the whole target is drawn
  // below.
  const int64_t in_right = Fits(source) ? std::min<int64_t>(right, picture_.width()) : in_left;
  const int64_t in_bottom = Fits(source) ? std::min<int64_t>(bottom, picture_.height()) : in_top;
  const int64_t inside =
      in_left < in_right && in_top < in_bottom ? (in_right - in_left) * (in_bottom - in_top) : 0;
  // Mostly beyond the map (a map smaller than the view): drawn whole, which costs little there,
  // and the kept part copied over it.
  if (2 * inside < int64_t{target.width()} * target.height()) {
    DrawZoomedPart(source, target);
  } else {
    // The bands above and below the kept picture across the target, then those beside it.
    auto draw = [&](int64_t l, int64_t t, int64_t r, int64_t b) {
      if (l >= r || t >= b) return;
      Surface piece(static_cast<int>(r - l), static_cast<int>(b - t));
      piece.SetOrigin(l, t);
      DrawZoomedPart(source, piece);
      target.CopyRect(piece, 0, 0, piece.width(), piece.height(), l, t);
    };
    draw(left, top, right, in_top);
    draw(left, in_bottom, right, bottom);
    // The side bands stop at in_top and in_bottom, so no corner is drawn twice.
    draw(left, in_top, in_left, in_bottom);
    draw(in_right, in_top, right, in_bottom);
  }
  if (inside == 0) return;
  target.CopyRect(picture_, in_left, in_top, in_right - in_left, in_bottom - in_top, in_left,
                  in_top);
}

void OverviewPicture::Clear() {
  picture_ = Surface();
  zoom_ = ZoomStep();
}

}  // namespace quillmere
