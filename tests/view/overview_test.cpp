// The kept overview picture: drawn whole it is the zoomed picture's map rectangle; after changes of
// cells, objects and the selection, drawing again only the parts they reach gives the picture made
// anew; and a part of the view taken from it is the part drawn directly.
#include "view/overview.h"

#include "support/stage_builder.h"
#include "view/zoom_step.h"
#include "view/zoomed_renderer.h"
#include "zoom_cases.h"

#include <gtest/gtest.h>

#include <random>

namespace quillmere {
namespace {

using testing_zoom::MakeZoomCase;
using testing_zoom::SourceOf;
using testing_zoom::ZoomCase;

// The map's rectangle of the picture at the case's step, drawn directly.
Surface MapPicture(const ZoomCase& zc) {
  // One cell is z by z pixels, so a map of 10 x 4 cells at 16 pixels a cell makes a picture of 160
  // x 64.
  const int z = zc.zoom.cell_pixels();
  Surface picture(static_cast<int>(zc.stage.map_width) * z,
                  static_cast<int>(zc.stage.map_height) * z);
  DrawZoomedPart(SourceOf(zc), picture);
  return picture;
}

// One kept picture goes through six changes in a row without being drawn whole again, so a pixel
// that one redraw leaves stale still shows in later comparisons. Taking i modulo the step count
// runs the cases through every zoom step.
TEST(OverviewPicture, KeepsTheMapsPictureAndRedrawsWhatAChangeReaches) {
  std::mt19937 random(4096);
  for (int i = 0; i < 400; ++i) {
    ZoomCase zc = MakeZoomCase(random, i % ZoomStep::kCount);
    OverviewPicture overview;
    ASSERT_TRUE(overview.Draw(SourceOf(zc))) << i;
    ASSERT_EQ(overview.picture().pixels(), MapPicture(zc).pixels()) << i;
    Stage& s = zc.stage;
    for (int k = 0; k < 6; ++k) {
      switch (random() % 3) {
        case 0: {  // a cell of some grid written over
          const uint32_t c = random() % s.map_width, r = random() % s.map_height;
          const Grid grid = static_cast<Grid>(random() % 5);
          const uint32_t word =
              grid == Grid::kEpMap ? random() % 56 : static_cast<uint32_t>(random());
          // A refused write changes nothing, so the continue goes on to the next change of the
          // outer loop and skips the comparison.
          if (!WriteCell(s, grid, c, r, word)) continue;
          // The cell is given as a half-open rectangle, from (c, r) up to but not including (c +
          // 1, r + 1).
          overview.Redraw(SourceOf(zc),
                          ZoomedReach(CellsReach(c, r, c + 1, r + 1, s.map_height), zc.zoom));
          break;
        }
        case 1: {  // an object moved
          if (!s.foes || s.foes->empty()) continue;
          FoeRecord& foe = (*s.foes)[random() % s.foes->size()];
          // The old reach has to be taken before the coordinates are overwritten, since foe is a
          // reference into the stage.
          const PictureRect was = MarkerReach(foe.x, foe.y, s.map_height);
          // A cell is 16 units wide, so a map 10 cells wide ends at 160 while x runs from 0 to
          // 199: some objects land past the map's edge.
          foe.x = random() % (s.map_width * 16 + 40);
          foe.y = random() % (s.map_height * 16 + 40);
          // The object has already moved by now, so redrawing its old place wipes the marker
          // there; the second call draws it at the new one.
          overview.Redraw(SourceOf(zc), ZoomedReach(was, zc.zoom));
          overview.Redraw(SourceOf(zc),
                          ZoomedReach(MarkerReach(foe.x, foe.y, s.map_height), zc.zoom));
          break;
        }
        default: {  // another selection
          // Taken while zc still holds the old selection. There may be no outline at all, before
          // or after the change, hence the optional on both sides.
          const std::optional<PictureRect> was = ZoomedSelectionOutline(s, zc.selection, zc.zoom);
          zc.selection.selection_mode = static_cast<SelectionMode>(random() % 3);
          zc.selection.selected_cell_x = random() % s.map_width;
          zc.selection.selected_cell_y = random() % s.map_height;
          zc.selection.selected_object_kind = static_cast<ObjectTab>(random() % 5);
          zc.selection.selected_object_index = static_cast<int>(random() % 12);
          // The source already carries the new selection, so this redraw removes the old outline.
          if (was) overview.Redraw(SourceOf(zc), *was);
          if (const auto now = ZoomedSelectionOutline(s, zc.selection, zc.zoom)) {
            overview.Redraw(SourceOf(zc), *now);
          }
          break;
        }
      }
      // The whole picture is compared, which also catches a redraw that spoils pixels outside its
      // rectangle.
      ASSERT_EQ(overview.picture().pixels(), MapPicture(zc).pixels())
          << "case " << i << ", change " << k << " at " << zc.zoom.cell_pixels() << " pixels";
    }
  }
}

TEST(OverviewPicture, APartTakenFromItIsThePartDrawnDirectly) {
  std::mt19937 random(1024);
  for (int i = 0; i < 500; ++i) {
    const ZoomCase zc = MakeZoomCase(random, i % ZoomStep::kCount);
    OverviewPicture overview;
    ASSERT_TRUE(overview.Draw(SourceOf(zc)));
    Surface direct(static_cast<int>(zc.right - zc.left), static_cast<int>(zc.bottom - zc.top));
    direct.SetOrigin(zc.left, zc.top);
    DrawZoomedPart(SourceOf(zc), direct);
    // Filled with a colour unlike the direct surface's default fill, so that pixels DrawPart fails
    // to write stand out.
    Surface taken(direct.width(), direct.height(), MakeRgb(9, 9, 9));
    taken.SetOrigin(zc.left, zc.top);
    overview.DrawPart(SourceOf(zc), taken);
    ASSERT_EQ(taken.pixels(), direct.pixels()) << "case " << i;
    // Kept at another step, or for another map, it is not used.
    ZoomCase other = zc;
    // A neighbouring step that always differs: the first step goes in, every other goes out.
    other.zoom = zc.zoom.index() == 0 ? zc.zoom.In() : zc.zoom.Out();
    Surface fallback(direct.width(), direct.height(), MakeRgb(9, 9, 9));
    fallback.SetOrigin(zc.left, zc.top);
    // The overview still holds the picture at the old step, so the result must match a direct
    // drawing at the new one.
    overview.DrawPart(SourceOf(other), fallback);
    Surface expected(direct.width(), direct.height());
    expected.SetOrigin(zc.left, zc.top);
    DrawZoomedPart(SourceOf(other), expected);
    ASSERT_EQ(fallback.pixels(), expected.pixels()) << "case " << i;
  }
}

TEST(OverviewPicture, RefusesAPictureLargerThanItKeeps) {
  Stage stage;
  stage.map_width = 8192;
  stage.map_height = 4096;
  // 8192 x 4096 is 33,554,432 pixels at 1 pixel a cell; at 2 it is four times that, 134,217,728,
  // so the limit lies between them.
  EXPECT_TRUE(OverviewPicture::CanKeep(stage, *ZoomStep::FromCellPixels(1)));
  EXPECT_FALSE(OverviewPicture::CanKeep(stage, *ZoomStep::FromCellPixels(2)));
  Stage empty;
  EXPECT_FALSE(OverviewPicture::CanKeep(empty, ZoomStep()));
  OverviewPicture overview;
  const auto& r = testing_zoom::SharedResources();
  EXPECT_FALSE(
      overview.Draw({empty, {}, {}, r, r.tile_means, nullptr, ZoomStep(), Overlay::kNone}));
  // A refused Draw leaves no picture behind.
  EXPECT_TRUE(overview.empty());
}

}  // namespace
}  // namespace quillmere
