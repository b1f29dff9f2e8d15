// The navigator's picture of the whole map: the map kept at one step (OverviewPicture), shown at
// that size where it fits the navigator's room, else shrunk to fit, each shown pixel the mean of
// the kept pixels it stands for (a box filter); and the selection's marks, painted over it (and
// over the view's rectangle) at the shown size, so they show at any scale and reach past the
// picture's edges. A change of the stage or of the selection is drawn again only where it changed
// something.
#pragma once

#include "document/stage.h"
#include "editing/stage_selection.h"
#include "view/overview.h"
#include "view/surface.h"
#include "view/zoom_step.h"
#include "view/zoomed_renderer.h"

#include <cstdint>
#include <span>
#include <vector>

namespace quillmere {

// The size a picture of width x height pixels is shown at in a room of room_width x room_height:
// its own where it fits, else the largest of its proportions that fits (each side at least 1),
// the side that limits it filling the room.
BufferSize ShrunkSize(int64_t width, int64_t height, int64_t room_width, int64_t room_height);

// Fills the part [rect.left, rect.right) x [rect.top, rect.bottom) of target (in its own pixels,
// clipped to it) from source, which target shows shrunk: target pixel (X, Y) is the mean, channel
// by channel and rounded to the nearest (halves up), of the source pixels of columns [X sw / tw, (X
// + 1) sw / tw) and rows [Y sh / th, (Y + 1) sh / th), the divisions rounded down (sw x sh the
// source's size, tw x th the target's, no larger). A target of the source's size is its copy.
void ShrinkPart(const Surface& source, Surface& target, const PictureRect& rect);

// One mark of the selection on the shown picture: a 2-pixel ring lying inside outer (which may
// reach past the picture's edges).
struct SelectionMark {
  PictureRect outer;
  Rgb colour = 0;

  bool operator==(const SelectionMark& other) const {
    return outer.left == other.outer.left && outer.top == other.outer.top &&
           outer.right == other.outer.right && outer.bottom == other.outer.bottom &&
           colour == other.colour;
  }
};

// Draws the marks' rings over target, in their order (what the navigator paints over its picture).
void DrawSelectionMarks(Surface& target, std::span<const SelectionMark> marks);

class NavigatorPicture {
 public:
  // The selected cells' ring and the selected objects' rings: the main view's selection colours,
  // neither of them the view's rectangle's black and white.
  static constexpr Rgb kCellMark = MakeRgb(255, 0, 0);
  static constexpr Rgb kObjectMark = MakeRgb(255, 127, 0);
  // The ring's width, and the least side of what a ring holds: a cell of one pixel shows in the
  // middle of 3 x 3 pixels inside a ring of 7 x 7.
  static constexpr int kRing = 2;
  static constexpr int kLeastInside = 3;

  // Nothing kept.
  NavigatorPicture() = default;

  // Draws the whole map at source.zoom (its selection taking no part), shown at ShrunkSize of it in
  // the room, and finds the marks of selection. False, with nothing kept, when the map's picture at
  // the step cannot be kept (OverviewPicture::CanKeep).
  bool Draw(const ZoomedSource& source, const StageSelection& selection, int room_width,
            int room_height);
  // Brings the picture up to date after changes of the stage that changed no pixel of the kept
  // picture outside stale (its pixels; the reaches of ChangeSummary's cells and markers) and after
  // any change of the selection, source being the picture's stage at its step. Returns the parts
  // to paint again (the shown picture's pixels, beyond it for marks): those of the shown picture
  // drawn again and where marks went or came; none when nothing changed.
  std::vector<PictureRect> Update(const ZoomedSource& source, std::span<const PictureRect> stale,
                                  const StageSelection& selection);
  // Forgets the picture.
  void Clear();

  bool empty() const { return overview_.empty(); }
  ZoomStep zoom() const { return overview_.zoom(); }
  // The map kept at the step, without the selection.
  const OverviewPicture& overview() const { return overview_; }
  // What the navigator shows under the marks: the kept picture, shrunk where it is larger than the
  // room.
  const Surface& shown() const { return shown_; }
  // The marks shown: the selected cells' first, then the objects' in the selection's order.
  const std::vector<SelectionMark>& marks() const { return marks_; }

  // The shown pixels that show a rectangle of the kept picture's pixels (outward); a rectangle
  // reaching past the kept picture's right or bottom edge reaches as far past the shown one.
  PictureRect ShownRect(const PictureRect& kept) const;
  // The kept picture's pixel in the middle of those a shown pixel stands for.
  PicturePoint KeptPointAt(int64_t x, int64_t y) const;

 private:
  // The marks of a selection on the shown picture.
  std::vector<SelectionMark> MarksOf(const Stage& stage, const StageSelection& selection) const;

  OverviewPicture overview_;
  Surface shown_;
  std::vector<SelectionMark> marks_;
};

}  // namespace quillmere
