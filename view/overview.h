// The whole map drawn at one zoom step and kept: the navigator's picture of the map, and the view's
// at the small steps, where a part of a large map holds too many cells and objects to be drawn
// afresh for every frame. A change is drawn again only where it changed.
#pragma once

#include "document/stage.h"
#include "view/surface.h"
#include "view/zoom_step.h"
#include "view/zoomed_renderer.h"

#include <cstdint>

namespace quillmere {

class OverviewPicture {
 public:
  // The most pixels a kept picture may have (128 MiB of them).
  static constexpr int64_t kMaxPixels = int64_t{1} << 25;

  // Nothing kept.
  OverviewPicture() = default;

  // Whether the map's picture at this step can be kept: it has at least one and at most kMaxPixels
  // pixels.
  static bool CanKeep(const Stage& stage, ZoomStep zoom);

  // Draws the map's rectangle of the picture at source.zoom whole (map_width z x map_height z
  // pixels, at the zoomed picture's origin) and keeps it. False, with nothing kept, when CanKeep
  // refuses it.
  bool Draw(const ZoomedSource& source);
  // Draws the part rect of the kept picture (in the zoomed picture's pixels, clipped to the kept
  // picture) again from source, whose stage and zoom are the picture's: after a change that
  // changed no pixel outside rect (ZoomedReach of CellsReach, MarkerReach, ZoomedSelectionOutline),
  // the picture is again the one Draw would draw. Nothing when nothing is kept.
  void Redraw(const ZoomedSource& source, const PictureRect& rect);

  // Fills target (at its origin in the zoomed picture) as DrawZoomedPart does, copying what lies
  // inside the kept picture and drawing only the rest. When the kept picture is not of source's
  // map size and zoom, draws all of it.
  void DrawPart(const ZoomedSource& source, Surface& target) const;

  // Forgets the picture.
  void Clear();

  bool empty() const { return picture_.width() == 0; }
  ZoomStep zoom() const { return zoom_; }
  // The kept picture: pixel (x, y) is the zoomed picture's (x, y).
  const Surface& picture() const { return picture_; }

 private:
  bool Fits(const ZoomedSource& source) const;

  Surface picture_;
  ZoomStep zoom_;
};

}  // namespace quillmere
