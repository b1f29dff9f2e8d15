// A part of the picture drawn alone is the same part of the whole picture, pixel for pixel: on
// random stages, options, selections and parts, with and without the marker index, over the
// ground or with the ground laid only beside the map.
#include "resources/resources.h"
#include "view/map_renderer.h"
#include "view/marker_index.h"
#include "view/viewport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>

namespace quillmere {
namespace {

// Draws random maps in two ways and asks for the same pixels, and checks the marker index against
// results reached without it. MakePartCase turns a stream of random numbers into a PartCase: a
// stage, its options and selection, the size of the whole picture and a rectangle inside it. Three
// of the tests take their stages from it, and one builds a small stage by hand. The random tests
// seed their own generators, so a case number in a failure message names the same stage on the
// next run of the same build, as long as the draws before it are unchanged.
struct PartCase {
  Stage stage;
  DisplayOptions options;
  Selection selection;
  int64_t width = 0, height = 0;                     // the whole picture
  int64_t left = 0, top = 0, right = 0, bottom = 0;  // the part
  Rgb ground = 0;
};

PartCase MakePartCase(std::mt19937& random) {
  // A bound of 0 gives 0 and takes no number from the generator. Maps without cells reach this,
  // and the remainder by zero would be undefined.
  auto below = [&](uint32_t n) { return n ? static_cast<uint32_t>(random() % n) : 0u; };
  PartCase pc;
  Stage& s = pc.stage;
  s.map_width = below(24);
  s.map_height = below(20);
  const std::size_t cells = std::size_t{s.map_width} * s.map_height;
  constexpr uint32_t kTerrains[] = {0x00, 0x20, 0x02, 0x08, 0x04, 0x0C,
                                    0x10, 0x18, 0x22, 0x40, 0x07};
  if (below(8) != 0) {
    // One grid in five gets a random length, so cells of the map can lie past its end: for a 10 x
    // 6 map the length is then anything from 0 to 60 cells.
    s.map_cells.emplace(below(5) == 0 ? below(static_cast<uint32_t>(cells) + 1) : cells);
    for (uint32_t& v : *s.map_cells) {
      v = below(56) << 24 | kTerrains[below(11)] << 16 | (below(2) ? below(0x10000) : 0);
    }
  }
  for (SubMap& m : s.submaps) {
    // A layer's size is drawn apart from the map's in one case of five for each side, so a layer
    // may be narrower, wider, lower or taller than the map, or empty.
    m.width = below(5) == 0 ? below(30) : s.map_width;
    m.height = below(5) == 0 ? below(30) : s.map_height;
    m.cells.emplace(std::size_t{m.width} * m.height);
    for (uint32_t& v : *m.cells) {
      v = below(3) == 0 ? kEmptyAppearance : static_cast<uint32_t>(random());
    }
  }
  s.epmap_width = below(5) == 0 ? below(30) : s.map_width;
  s.epmap_height = below(5) == 0 ? below(30) : s.map_height;
  if (below(6) != 0) {
    s.epmap_cells.emplace(std::size_t{s.epmap_width} * s.epmap_height, kNoBox);
    for (uint16_t& k : *s.epmap_cells) {
      // About a third of the cells get a box. One in six of those takes any 16-bit kind, so that
      // kinds far outside the usual range are drawn too.
      if (below(3) == 0) k = static_cast<uint16_t>(below(6) == 0 ? random() : below(56));
    }
  }
  for (int b = 0; b < 16; ++b) {
    if (below(3) != 0) continue;
    s.banks[b] = BankHeader{static_cast<uint16_t>(below(30)),
                            static_cast<uint16_t>(below(30)),
                            static_cast<uint16_t>(below(8)),
                            static_cast<uint16_t>(below(8)),
                            below(3),
                            0,
                            0,
                            0};
    s.bank_data[b].emplace(below(6));
    for (BankEntry& e : *s.bank_data[b]) {
      // Mostly near the bank's corner, now and then as far from it as an entry can be.
      auto offset = [&] { return static_cast<uint8_t>(below(8) == 0 ? below(256) : below(10)); };
      e = {offset(), offset(), static_cast<uint8_t>(below(64)), static_cast<uint8_t>(below(256))};
    }
  }
  // Most positions stay below 420, just past the largest map of 23 x 19 cells, which is 368 x 304
  // pixels. One in ten is any 32-bit number, which lands far outside.
  auto pos = [&] { return below(10) == 0 ? static_cast<uint32_t>(random()) : below(420); };
  auto fill = [&](auto& records) {
    // Leaving without emplace keeps the list absent, which is a different case from a list that is
    // present with no records.
    if (below(5) == 0) return;
    records.emplace(below(30));
    for (auto& r : *records) {
      r.x = pos();
      r.y = pos();
    }
  };
  fill(s.foes);
  fill(s.eps);
  fill(s.supplies);
  fill(s.bosses);
  fill(s.spcobjs);
  pc.options = {below(2) == 0, below(4) != 0, below(4) != 0, below(4) != 0};
  pc.selection.selection_mode = static_cast<SelectionMode>(below(3));
  pc.selection.selected_cell_x = below(std::max<uint32_t>(s.map_width, 1));
  pc.selection.selected_cell_y = below(std::max<uint32_t>(s.map_height, 1));
  pc.selection.selected_object_kind = static_cast<ObjectTab>(below(5));
  // The index is drawn without regard to the list's length, so a selection may name a record that
  // is not there.
  pc.selection.selected_object_index = static_cast<int>(below(30));
  // The picture as the window makes it: at least the view's size.
  const BufferSize size = BackBufferSize(s, static_cast<int>(below(3) == 0 ? below(500) : 0),
                                         static_cast<int>(below(300)));
  // A map without cells in a view without size would give a picture of no pixels. One pixel at
  // least keeps the part below from being empty.
  pc.width = std::max<int64_t>(size.width, 1);
  pc.height = std::max<int64_t>(size.height, 1);
  pc.left = below(static_cast<uint32_t>(pc.width));
  pc.top = below(static_cast<uint32_t>(pc.height));
  // The right edge lies between left + 1 and the picture's width. With a width of 100 and left at
  // 99, below(1) gives 0 and the part is the single last column, 99 to 100.
  pc.right = pc.left + 1 + below(static_cast<uint32_t>(pc.width - pc.left));
  pc.bottom = pc.top + 1 + below(static_cast<uint32_t>(pc.height - pc.top));
  pc.ground = MakeRgb(static_cast<uint8_t>(random()), 7, 9);
  return pc;
}

TEST(RenderMapPart, APartDrawnAloneIsThatPartOfTheWholePicture) {
  const Resources resources;
  std::mt19937 random(20261222);
  for (int i = 0; i < 1500; ++i) {
    const PartCase pc = MakePartCase(random);
    Surface whole(static_cast<int>(pc.width), static_cast<int>(pc.height), pc.ground);
    RenderMap(pc.stage, pc.options, pc.selection, resources, whole);
    const MarkerIndex markers(pc.stage, pc.width, pc.height);
    // The cast gives both elements of the list the same pointer type, without which the loop's
    // list could not be deduced.
    for (const MarkerIndex* index : {static_cast<const MarkerIndex*>(nullptr), &markers}) {
      // Over the ground everywhere, and over stale pixels with the ground laid only beside the
      // map, as the window and the export lay it.
      for (const bool ground_beside_map : {false, true}) {
        // The stale colour differs from every ground a case can have, whose last two components
        // are 7 and 9. A ground pixel that neither the fill nor the renderer lays therefore shows
        // up in the comparison.
        const Rgb before = ground_beside_map ? MakeRgb(1, 2, 3) : pc.ground;
        Surface part(static_cast<int>(pc.right - pc.left), static_cast<int>(pc.bottom - pc.top),
                     before);
        // The origin places the part within the whole picture, so it has to be set before anything
        // is drawn into the part.
        part.SetOrigin(pc.left, pc.top);
        if (ground_beside_map) FillGroundBesideMap(pc.stage, pc.ground, part);
        RenderMapPart(pc.stage, pc.options, pc.selection, resources, index, part);
        for (int y = 0; y < part.height(); ++y) {
          for (int x = 0; x < part.width(); ++x) {
            const int64_t px = pc.left + x, py = pc.top + y;
            // Pixels of the part are read from its own corner, those of the whole picture from the
            // picture's. With left at 30, pixel 5 of a row in the part is compared with pixel 35
            // of the whole.
            ASSERT_EQ(part.pixel(x, y), whole.pixel(static_cast<int>(px), static_cast<int>(py)))
                << "case " << i << (index ? " with" : " without") << " the index"
                << (ground_beside_map ? ", ground beside the map" : "") << " ("
                << pc.stage.map_width << " x " << pc.stage.map_height << " cells, picture "
                << pc.width << " x " << pc.height << ", part " << pc.left << "," << pc.top << " to "
                << pc.right << "," << pc.bottom << ") at " << px << "," << py;
          }
        }
      }
    }
  }
}

// The check runs one way: each pixel that changes must lie in the outline's rectangle, while the
// rectangle may also cover pixels that stay the same. A selection without an outline must change
// nothing.
TEST(SelectionOutline, TheSelectionChangesNoPixelOutsideItsOutline) {
  const Resources resources;
  std::mt19937 random(20261225);
  int outlined = 0;
  for (int i = 0; i < 600; ++i) {
    // The case is not const here, since its selected cell may be moved before the drawing.
    PartCase pc = MakePartCase(random);
    // Now and then a cell on the picture's edge, whose outline the picture cuts.
    if (random() % 4 == 0 && pc.stage.map_width > 0 && pc.stage.map_height > 0) {
      // Rows count up from the map's bottom edge, so this is the cell in the bottom right corner.
      // It matters in the cases whose selection mode is a cell; the mode itself is left as drawn.
      pc.selection.selected_cell_x = pc.stage.map_width - 1;
      pc.selection.selected_cell_y = 0;
    }
    Surface with(static_cast<int>(pc.width), static_cast<int>(pc.height), pc.ground);
    RenderMap(pc.stage, pc.options, pc.selection, resources, with);
    Surface without(static_cast<int>(pc.width), static_cast<int>(pc.height), pc.ground);
    RenderMap(pc.stage, pc.options, Selection{}, resources, without);
    const std::optional<PictureRect> outline = SelectionOutline(pc.stage, pc.selection);
    bool differs = false;
    for (int y = 0; y < with.height(); ++y) {
      for (int x = 0; x < with.width(); ++x) {
        if (with.pixel(x, y) == without.pixel(x, y)) continue;
        differs = true;
        ASSERT_TRUE(outline.has_value()) << "case " << i << " at " << x << "," << y;
        ASSERT_TRUE(x >= outline->left && x < outline->right && y >= outline->top &&
                    y < outline->bottom)
            << "case " << i << " at " << x << "," << y << ", outline " << outline->left << ","
            << outline->top << " to " << outline->right << "," << outline->bottom;
      }
    }
    if (differs) ++outlined;
  }
  // The cases drew outlines often enough to tell.
  EXPECT_GT(outlined, 100);
}

TEST(MarkerIndex, FindsTheMarkersMeetingAPartInDrawingOrder) {
  Stage stage;
  stage.map_width = 40;
  stage.map_height = 20;  // 640 x 320 pixels; y counts up from 320
  stage.foes = {FoeRecord{.x = 100, .y = 300}, FoeRecord{.x = 500, .y = 300},
                FoeRecord{.x = 104, .y = 296}};
  stage.bosses = {BossRecord{.x = 96, .y = 304}};
  stage.supplies = {SupplyRecord{.x = 5000, .y = 5000}};  // far outside the picture
  const MarkerIndex index(stage, 640, 320);
  // Five objects are on the stage and four are indexed: the supply at 5000, 5000 is left out
  // because its square cannot meet the picture.
  EXPECT_EQ(index.size(), 4u);
  std::vector<MarkerKey> keys;
  // The part [90, 110) x [10, 30) meets the squares of foes 0 and 2 and of the boss.
  index.Find(90, 10, 110, 30, keys);
  std::vector<MarkerKey> meeting;
  // Find may give more markers than those that meet the part, so the surplus is filtered out here
  // before the comparison. A marker it missed would still be missing and fail the test.
  for (const MarkerKey key : keys) {
    const ObjectPoint p = *ObjectPositionOf(stage, MarkerKind(key), MarkerIndexOf(key));
    const int64_t x = p.x, y = 320 - int64_t{p.y};
    // A marker covers 4 pixels to each side of its point. Foe 2 at 104, 296 has its centre at 104,
    // 24 in the picture and spans 100 to 108 by 20 to 28, inside the part. The comparisons are
    // strict, so a square that ends exactly at 90 does not count.
    if (x + 4 > 90 && x - 4 < 110 && y + 4 > 10 && y - 4 < 30) meeting.push_back(key);
  }
  EXPECT_EQ(meeting, (std::vector<MarkerKey>{MakeMarkerKey(kTabFoe, 0), MakeMarkerKey(kTabFoe, 2),
                                             MakeMarkerKey(kTabBoss, 0)}));
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  EXPECT_TRUE(index.MadeFrom(stage));
  // One more record is enough for the index to count as made from another stage, so an index has
  // to be made again after the stage's lists change.
  stage.foes->push_back(FoeRecord{});
  EXPECT_FALSE(index.MadeFrom(stage));
}

TEST(MarkerIndex, PickingNearThePointGivesThePickOfEveryObject) {
  std::mt19937 random(99);
  for (int i = 0; i < 300; ++i) {
    PartCase pc = MakePartCase(random);
    // Crowds of objects, also just outside the picture, so that picks compete.
    auto crowd = [&](auto& records) {
      if (!records) return;
      for (auto& r : *records) {
        r.x = static_cast<uint32_t>(random() % 60) - 8u;
        r.y = static_cast<uint32_t>(random() % 60) - 8u;
      }
    };
    // Even cases pack three kinds of object into a small corner, and odd cases keep the scattered
    // positions, so both crowded and sparse picks are compared.
    if (i % 2 == 0) {
      crowd(pc.stage.foes);
      crowd(pc.stage.bosses);
      crowd(pc.stage.supplies);
    }
    // The index is made after the objects have been moved, so that it describes the same stage the
    // picks are made from.
    const MarkerIndex index(pc.stage, pc.width, pc.height);
    for (int k = 0; k < 40; ++k) {
      // Points of the picture, in object coordinates (y up from the map's bottom edge).
      const int64_t x = static_cast<int64_t>(random() % static_cast<uint32_t>(pc.width));
      const int64_t picture_y = static_cast<int64_t>(random() % static_cast<uint32_t>(pc.height));
      // The picture's top row is the map's highest. For a map of 10 rows, picture row 0 gives 159
      // and row 159 gives 0. In a picture taller than the map, row 200 gives -41, a point below
      // the map.
      const int64_t y = int64_t{pc.stage.map_height} * 16 - 1 - picture_y;
      const Selection all = PickAtMapPoint(pc.stage, x, y);
      const Selection near = PickAtMapPoint(pc.stage, x, y, &index);
      ASSERT_EQ(near.selection_mode, all.selection_mode) << i << " at " << x << "," << y;
      ASSERT_EQ(near.selected_object_kind, all.selected_object_kind) << i;
      ASSERT_EQ(near.selected_object_index, all.selected_object_index) << i;
      ASSERT_EQ(near.selected_cell_x, all.selected_cell_x) << i;
      ASSERT_EQ(near.selected_cell_y, all.selected_cell_y) << i;
    }
  }
}

}  // namespace
}  // namespace quillmere
