// The navigator's picture: shrunk, each shown pixel is the mean of the kept pixels it stands for;
// the selection's marks lie where the selected cells and objects are shown and are never smaller
// than 3 pixels inside; after changes of the stage and of the selection, what is drawn again is the
// picture drawn anew.
#include "view/navigator_picture.h"

#include "support/stage_builder.h"
#include "view/zoom_step.h"
#include "view/zoomed_renderer.h"
#include "zoom_cases.h"

#include <gtest/gtest.h>

#include <random>

namespace quillmere {
namespace {

using testing_zoom::MakeZoomCase;
using testing_zoom::SharedResources;
using testing_zoom::SourceOf;
using testing_zoom::ZoomCase;

// Pixel (X, Y) of the shrunk picture from the kept one, one pixel at a time.
Rgb MeanOf(const Surface& kept, int64_t tw, int64_t th, int64_t x, int64_t y) {
  const int64_t sw = kept.width(), sh = kept.height();
  uint64_t sum[3] = {}, count = 0;
  for (int64_t sy = y * sh / th; sy < (y + 1) * sh / th; ++sy) {
    for (int64_t sx = x * sw / tw; sx < (x + 1) * sw / tw; ++sx) {
      const Rgb c = kept.pixel(static_cast<int>(sx), static_cast<int>(sy));
      sum[0] += RedOf(c);
      sum[1] += GreenOf(c);
      sum[2] += BlueOf(c);
      ++count;
    }
  }
  const auto mean = [count](uint64_t s) {
    return static_cast<uint8_t>((s * 2 + count) / (2 * count));
  };
  return MakeRgb(mean(sum[0]), mean(sum[1]), mean(sum[2]));
}

struct ShrinkCase {
  int source_width, source_height, target_width, target_height;
};

class Shrink : public ::testing::TestWithParam<ShrinkCase> {};

TEST_P(Shrink, EachPixelIsTheMeanOfThoseItStandsFor) {
  const ShrinkCase c = GetParam();
  std::mt19937 random(static_cast<unsigned>(c.source_width * 7 + c.target_width));
  Surface source(c.source_width, c.source_height);
  for (Rgb& p : source.pixels()) p = 0xFF000000u | (random() & 0xFFFFFFu);
  Surface whole(c.target_width, c.target_height, 0);
  ShrinkPart(source, whole, PictureRect{0, 0, c.target_width, c.target_height});
  for (int y = 0; y < c.target_height; ++y) {
    for (int x = 0; x < c.target_width; ++x) {
      ASSERT_EQ(whole.pixel(x, y), MeanOf(source, c.target_width, c.target_height, x, y))
          << x << "," << y;
    }
  }
  // A part made alone (reaching past the edges) has the whole's pixels and leaves the rest.
  Surface part(c.target_width, c.target_height, 0);
  const PictureRect rect{c.target_width / 3, -2, c.target_width + 5, c.target_height / 2 + 1};
  ShrinkPart(source, part, rect);
  for (int y = 0; y < c.target_height; ++y) {
    for (int x = 0; x < c.target_width; ++x) {
      const bool inside = x >= rect.left && y < rect.bottom;
      ASSERT_EQ(part.pixel(x, y), inside ? whole.pixel(x, y) : 0u) << x << "," << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, Shrink,
                         ::testing::Values(ShrinkCase{7, 5, 7, 5},          // a copy
                                           ShrinkCase{4096, 16, 320, 1},    // 12.8 : 1
                                           ShrinkCase{640, 30, 320, 15},    // 2 : 1
                                           ShrinkCase{333, 100, 320, 96},   // nearly whole
                                           ShrinkCase{12, 2000, 1, 160}));  // tall, one column

TEST(ShrunkSize, KeepsAFittingPictureAndShrinksOneThatIsNot) {
  EXPECT_EQ(ShrunkSize(300, 90, 320, 160).width, 300);
  EXPECT_EQ(ShrunkSize(300, 90, 320, 160).height, 90);
  EXPECT_EQ(ShrunkSize(4096, 1024, 320, 160).width, 320);
  EXPECT_EQ(ShrunkSize(4096, 1024, 320, 160).height, 80);
  EXPECT_EQ(ShrunkSize(400, 400, 320, 160).width, 160);
  EXPECT_EQ(ShrunkSize(400, 400, 320, 160).height, 160);
  EXPECT_EQ(ShrunkSize(100000, 2, 320, 160).height, 1);
  EXPECT_EQ(ShrunkSize(0, 5, 320, 160).width, 0);
}

// The shown picture with the marks painted over it.
Surface Painted(const NavigatorPicture& picture) {
  Surface painted = picture.shown();
  DrawSelectionMarks(painted, picture.marks());
  return painted;
}

// A 300 x 90 map at 1 pixel a cell, shown as it is (room 320 x 160) or shrunk to a third.
NavigatorPicture Drawn(const Stage& stage, const StageSelection& selection, int room_width,
                       int room_height, ZoomStep zoom = ZoomStep::FromIndex(0)) {
  NavigatorPicture picture;
  const ZoomedSource source{
      stage, {}, Selection{}, SharedResources(), SharedResources().tile_means, nullptr, zoom};
  EXPECT_TRUE(picture.Draw(source, selection, room_width, room_height));
  return picture;
}

TEST(NavigatorPicture, TheSelectedCellIsRingedAboutItsPixel) {
  const Stage stage = fixture::MakeBlankStage(300, 90);
  // Cell (30, 17) is pixel (30, 90 - 1 - 17) at a pixel a cell: its ring is 7 x 7 about it, 2
  // pixels wide, and the 3 x 3 pixels inside show the map.
  const NavigatorPicture picture =
      Drawn(stage, StageSelection::OfCells(CellRect::Cell(30, 17), 30, 17), 320, 160);
  ASSERT_EQ(picture.shown().width(), 300);
  const Surface& kept = picture.overview().picture();
  EXPECT_EQ(picture.shown().pixels(), kept.pixels());
  const Surface painted = Painted(picture);
  for (int y = 69; y < 76; ++y) {
    for (int x = 27; x < 34; ++x) {
      const bool inside = x >= 29 && x < 32 && y >= 71 && y < 74;
      EXPECT_EQ(painted.pixel(x, y), inside ? kept.pixel(x, y) : NavigatorPicture::kCellMark)
          << x << "," << y;
    }
  }
  EXPECT_EQ(painted.pixel(26, 72), kept.pixel(26, 72));
  EXPECT_EQ(painted.pixel(34, 72), kept.pixel(34, 72));
}

TEST(NavigatorPicture, MarksShowAtLeastThreePixelsInsideWhenShrunk) {
  Stage stage = fixture::MakeBlankStage(3000, 90);
  stage.foes->push_back(FoeRecord{.kind = 1, .group = -1, .x = 16 * 1500 + 8, .y = 16 * 45});
  const StageSelection selection =
      StageSelection::OfCells(CellRect::Cell(10, 89), 10, 89, {ObjectRef{kTabFoe, 0}});
  const NavigatorPicture picture = Drawn(stage, selection, 320, 160);
  ASSERT_EQ(picture.shown().width(), 320);
  ASSERT_EQ(picture.marks().size(), 2u);
  for (const SelectionMark& mark : picture.marks()) {
    EXPECT_GE(mark.outer.right - mark.outer.left, 2 * NavigatorPicture::kRing + 3);
    EXPECT_GE(mark.outer.bottom - mark.outer.top, 2 * NavigatorPicture::kRing + 3);
  }
  // Shown 320 x 9: shown column 1 stands for kept columns 9 to 17, so cell (10, 89) is shown pixel
  // (1, 0); the foe is at kept pixel (1500, 45), shown pixel (160, 4).
  EXPECT_EQ(picture.marks()[0].colour, NavigatorPicture::kCellMark);
  EXPECT_EQ(picture.marks()[0].outer.left, 1 - 1 - NavigatorPicture::kRing);
  EXPECT_EQ(picture.marks()[0].outer.top, 0 - 1 - NavigatorPicture::kRing);
  EXPECT_EQ(picture.marks()[1].colour, NavigatorPicture::kObjectMark);
  EXPECT_EQ(picture.marks()[1].outer.left, 160 - 1 - NavigatorPicture::kRing);
  EXPECT_EQ(picture.marks()[1].outer.top, 4 - 1 - NavigatorPicture::kRing);
  // The rings reach past the picture's edges: the cell's top bar lies above it.
  EXPECT_EQ(picture.marks()[0].outer.bottom, 0 + 1 + 1 + NavigatorPicture::kRing);
  const Surface painted = Painted(picture);
  EXPECT_EQ(painted.pixel(157, 4), NavigatorPicture::kObjectMark);
  EXPECT_EQ(painted.pixel(163, 4), NavigatorPicture::kObjectMark);
  EXPECT_EQ(painted.pixel(160, 4), picture.shown().pixel(160, 4));
}

TEST(NavigatorPicture, AKeptPixelAndItsShownPixelMeet) {
  const Stage stage = fixture::MakeBlankStage(4096, 64);
  const NavigatorPicture picture = Drawn(stage, StageSelection{}, 320, 160);
  ASSERT_EQ(picture.shown().width(), 320);
  for (int64_t x = 0; x < 320; ++x) {
    const PicturePoint kept = picture.KeptPointAt(x, 0);
    const PictureRect shown =
        picture.ShownRect(PictureRect{kept.x, kept.y, kept.x + 1, kept.y + 1});
    EXPECT_EQ(shown.left, x);
    EXPECT_EQ(shown.right, x + 1);
  }
}

// Random stages and changes, the room now larger and now smaller than the picture: what Update
// draws again is what Draw draws anew, and the parts it names hold every pixel that changed.
TEST(NavigatorPicture, UpdatingIsDrawingAnew) {
  std::mt19937 random(320);
  for (int i = 0; i < 300; ++i) {
    ZoomCase zc = MakeZoomCase(random, static_cast<int>(random() % 5));
    Stage& s = zc.stage;
    const int room_width = 4 + static_cast<int>(random() % 200);
    const int room_height = 4 + static_cast<int>(random() % 120);
    const auto random_selection = [&] {
      std::vector<ObjectRef> objects;
      for (int k = static_cast<int>(random() % 4); k > 0; --k) {
        objects.push_back(ObjectRef{static_cast<ObjectTab>(random() % 5), random() % 8});
      }
      if (random() % 3 == 0)
        return StageSelection::OfObjects(objects, objects.empty() ? ObjectRef{} : objects[0]);
      const uint32_t c = random() % s.map_width, r = random() % s.map_height;
      return StageSelection::OfCells(
          CellRect::Between(c, r, random() % s.map_width, random() % s.map_height), c, r, objects);
    };
    StageSelection selection = random_selection();
    NavigatorPicture picture;
    if (!picture.Draw(SourceOf(zc), selection, room_width, room_height)) continue;
    for (int k = 0; k < 6; ++k) {
      std::vector<PictureRect> stale;
      switch (random() % 3) {
        case 0: {  // a cell of some grid written over
          const uint32_t c = random() % s.map_width, r = random() % s.map_height;
          const Grid grid = static_cast<Grid>(random() % 5);
          const uint32_t word =
              grid == Grid::kEpMap ? random() % 56 : static_cast<uint32_t>(random());
          if (!WriteCell(s, grid, c, r, word)) continue;
          stale.push_back(ZoomedReach(CellsReach(c, r, c + 1, r + 1, s.map_height), zc.zoom));
          break;
        }
        case 1: {  // an object moved
          if (!s.foes || s.foes->empty()) continue;
          FoeRecord& foe = (*s.foes)[random() % s.foes->size()];
          stale.push_back(ZoomedReach(MarkerReach(foe.x, foe.y, s.map_height), zc.zoom));
          foe.x = random() % (s.map_width * 16 + 40);
          foe.y = random() % (s.map_height * 16 + 40);
          stale.push_back(ZoomedReach(MarkerReach(foe.x, foe.y, s.map_height), zc.zoom));
          break;
        }
        default:  // another selection
          selection = random_selection();
          break;
      }
      const Surface before = Painted(picture);
      const std::vector<PictureRect> parts = picture.Update(SourceOf(zc), stale, selection);
      NavigatorPicture fresh;
      ASSERT_TRUE(fresh.Draw(SourceOf(zc), selection, room_width, room_height));
      ASSERT_EQ(picture.shown().pixels(), fresh.shown().pixels())
          << "case " << i << ", change " << k << " at " << zc.zoom.cell_pixels() << " pixels";
      ASSERT_EQ(picture.marks(), fresh.marks()) << "case " << i << ", change " << k;
      ASSERT_EQ(picture.overview().picture().pixels(), fresh.overview().picture().pixels());
      const Surface after = Painted(picture);
      for (int y = 0; y < before.height(); ++y) {
        for (int x = 0; x < before.width(); ++x) {
          if (before.pixel(x, y) == after.pixel(x, y)) continue;
          const bool named = std::any_of(parts.begin(), parts.end(), [&](const PictureRect& p) {
            return x >= p.left && x < p.right && y >= p.top && y < p.bottom;
          });
          ASSERT_TRUE(named) << "case " << i << ": pixel " << x << "," << y;
        }
      }
    }
  }
}

}  // namespace
}  // namespace quillmere
