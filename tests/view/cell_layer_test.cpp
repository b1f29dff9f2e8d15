// The cells' colours kept for 4 and 8 pixels a cell: a picture drawn with them is the picture drawn
// without them, and after cells change the layer made again where they reach is the layer made
// afresh.
#include "view/cell_layer.h"

#include "document/map_cell.h"
#include "view/zoomed_renderer.h"
#include "zoom_cases.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace quillmere::testing_zoom {
namespace {

// The case's part drawn at its step, with the layer or without.
Surface PartOf(const ZoomCase& zc, const CellLayer* layer) {
  Surface part(static_cast<int>(zc.right - zc.left), static_cast<int>(zc.bottom - zc.top),
               MakeRgb(7, 7, 7));
  part.SetOrigin(zc.left, zc.top);
  ZoomedSource source = SourceOf(zc);
  source.cells = layer;
  DrawZoomedPart(source, part);
  return part;
}

std::string Describe(const ZoomCase& zc) {
  return std::to_string(zc.zoom.cell_pixels()) + " pixels a cell, overlay " +
         std::string(OverlayName(zc.overlay)) + ", " + std::to_string(zc.stage.map_width) + " x " +
         std::to_string(zc.stage.map_height) + " cells, part " + std::to_string(zc.left) + "," +
         std::to_string(zc.top) + " to " + std::to_string(zc.right) + "," +
         std::to_string(zc.bottom);
}

TEST(CellLayer, APictureDrawnWithTheLayerIsThePictureDrawnWithout) {
  std::mt19937 random(20261227);
  for (int i = 0; i < 1200; ++i) {
    const ZoomCase zc = MakeZoomCase(random, 2 + i % 2);
    CellLayer layer;
    ASSERT_TRUE(layer.Make(SourceOf(zc))) << "case " << i;
    ASSERT_TRUE(layer.Fits(SourceOf(zc)));
    ASSERT_EQ(PartOf(zc, &layer).pixels(), PartOf(zc, nullptr).pixels())
        << "case " << i << ": " << Describe(zc);
  }
}

TEST(CellLayer, FitsOnlyTheOptionsAndTheOverlayItWasMadeWith) {
  std::mt19937 random(7);
  ZoomCase zc = MakeZoomCase(random, 2);
  zc.overlay = Overlay::kNone;
  CellLayer layer;
  ASSERT_TRUE(layer.Make(SourceOf(zc)));
  ZoomCase other = zc;
  other.options.boxes = !zc.options.boxes;
  EXPECT_FALSE(layer.Fits(SourceOf(other)));
  other = zc;
  other.options.appearance = !zc.options.appearance;
  EXPECT_FALSE(layer.Fits(SourceOf(other)));
  other = zc;
  other.options.moving_terrain = !zc.options.moving_terrain;
  EXPECT_FALSE(layer.Fits(SourceOf(other)));
  other = zc;
  other.overlay = Overlay::kMaterial;
  EXPECT_FALSE(layer.Fits(SourceOf(other)));
  // The markers, the selection and the step take no part.
  other = zc;
  other.options.markers = !zc.options.markers;
  other.selection.selection_mode = kCellSelected;
  other.zoom = ZoomStep::FromIndex(3);
  EXPECT_TRUE(layer.Fits(SourceOf(other)));
  other.stage.map_width += 1;
  EXPECT_FALSE(layer.Fits(SourceOf(other)));
}

TEST(CellLayer, MadeAgainWhereCellsChangedItIsTheLayerMadeAfresh) {
  std::mt19937 random(20261228);
  auto below = [&](uint32_t n) { return n ? static_cast<uint32_t>(random() % n) : 0u; };
  constexpr Grid kGrids[] = {Grid::kMap, Grid::kSubMap0, Grid::kSubMap1, Grid::kSubMap2,
                             Grid::kEpMap};
  for (int i = 0; i < 1500; ++i) {
    ZoomCase zc = MakeZoomCase(random, 2);
    CellLayer layer;
    ASSERT_TRUE(layer.Make(SourceOf(zc)));
    // A rectangle of cells of one grid rewritten: boxes put and taken away, shapes, appearance.
    const Grid grid = kGrids[below(5)];
    const uint32_t left = below(zc.stage.map_width);
    const uint32_t bottom = below(zc.stage.map_height);
    const uint32_t right = left + 1 + below(std::min<uint32_t>(3, zc.stage.map_width - left));
    const uint32_t top = bottom + 1 + below(std::min<uint32_t>(3, zc.stage.map_height - bottom));
    for (uint32_t r = bottom; r < top; ++r) {
      for (uint32_t c = left; c < right; ++c) {
        const uint32_t word = grid == Grid::kEpMap
                                  ? (below(3) == 0 ? kNoBox : below(56))
                                  : (below(56) << 24 | below(0x80) << 16 | below(0x10000));
        // A grid shorter than the map holds some cells only.
        static_cast<void>(WriteCell(zc.stage, grid, c, r, word));
      }
    }
    layer.RedrawChanged(SourceOf(zc), left, bottom, right, top);
    CellLayer fresh;
    ASSERT_TRUE(fresh.Make(SourceOf(zc)));
    ASSERT_EQ(layer.colours().pixels(), fresh.colours().pixels())
        << "case " << i << ": cells " << left << "," << bottom << " to " << right << "," << top
        << " of grid " << static_cast<int>(grid) << ", " << Describe(zc);
  }
}

TEST(CellLayer, IsNotKeptForAMapWithoutCellsOrOneTooLarge) {
  Stage stage;
  stage.map_width = 0;
  stage.map_height = 5;
  EXPECT_FALSE(CellLayer::CanKeep(stage));
  stage.map_width = 1u << 13;
  stage.map_height = 1u << 12;
  EXPECT_TRUE(CellLayer::CanKeep(stage));
  stage.map_height = (1u << 12) + 1;
  EXPECT_FALSE(CellLayer::CanKeep(stage));
}

}  // namespace
}  // namespace quillmere::testing_zoom
