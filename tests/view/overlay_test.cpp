// The property overlays: every cell coloured by its property from a fixed palette, at every zoom
// step, and a legend that names each colour as the catalogues name the codes painted in it.
#include "view/overlay.h"

#include "catalogue/catalogues.h"
#include "document/map_cell.h"
#include "support/stage_builder.h"
#include "view/zoomed_renderer.h"
#include "zoom_cases.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace quillmere {
namespace {

constexpr Overlay kOverlays[] = {Overlay::kTerrain, Overlay::kMaterial, Overlay::kSlideSpeed,
                                 Overlay::kBoxKind};

// The name the inspector's catalogues give a value of an overlay's property.
std::string CatalogueName(Overlay overlay, uint32_t value) {
  switch (overlay) {
    case Overlay::kTerrain:
      return std::string(TerrainCatalogue::Lookup(value >> 16 & 0xFF));
    case Overlay::kMaterial:
      return std::string(MaterialCatalogue::Lookup(value >> 8 & 0xFF));
    case Overlay::kBoxKind:
      return value == kNoBox ? "無" : std::string(BoxCatalogue::Lookup(value));
    default:
      return "";
  }
}

TEST(OverlayLegend, NamesEachColourOnceByTheCataloguesNameOfItsCodes) {
  for (const Overlay overlay : kOverlays) {
    const std::vector<LegendEntry> legend = OverlayLegend(overlay);
    std::map<Rgb, std::string> by_colour;
    std::set<std::string> names;
    for (const LegendEntry& entry : legend) {
      EXPECT_TRUE(by_colour.emplace(entry.colour, entry.name).second)
          << OverlayName(overlay) << ": colour of " << entry.name << " given twice";
      EXPECT_TRUE(names.insert(entry.name).second) << OverlayName(overlay) << ": " << entry.name;
      // Apart from white, the colour of cells no grid holds.
      EXPECT_NE(entry.colour, MakeRgb(255, 255, 255)) << entry.name;
    }
    EXPECT_EQ(legend.back().name, overlay == Overlay::kSlideSpeed ? "16..127" : "?");
    // Every value's colour is in the legend, under the value's name.
    const uint32_t end = overlay == Overlay::kBoxKind ? 0x10000 : 0x100;
    std::set<Rgb> used;
    for (uint32_t code = 0; code < end; ++code) {
      const uint32_t value = overlay == Overlay::kBoxKind    ? code
                             : overlay == Overlay::kTerrain  ? code << 16 | 0x01000000u
                             : overlay == Overlay::kMaterial ? code << 8 | 0x00200000u
                                                             : code | 0x01000000u;
      const Rgb colour = OverlayColour(overlay, value);
      used.insert(colour);
      ASSERT_TRUE(by_colour.count(colour)) << OverlayName(overlay) << " " << code;
      ASSERT_EQ(by_colour.at(colour), OverlayValueName(overlay, value))
          << OverlayName(overlay) << " " << code;
      if (overlay != Overlay::kSlideSpeed) {
        ASSERT_EQ(OverlayValueName(overlay, value), CatalogueName(overlay, value))
            << OverlayName(overlay) << " " << code;
      }
    }
    // And every colour of the legend is painted for some value.
    EXPECT_EQ(used.size(), legend.size()) << OverlayName(overlay);
  }
}

TEST(OverlayLegend, ListsTheCataloguesInCodeOrder) {
  const std::vector<LegendEntry> terrain = OverlayLegend(Overlay::kTerrain);
  ASSERT_EQ(terrain.size(), 11u);
  EXPECT_EQ(terrain[0].name, "地面");
  EXPECT_EQ(terrain[1].name, "階段");
  EXPECT_EQ(terrain[9].name, "岩浆");
  const std::vector<LegendEntry> material = OverlayLegend(Overlay::kMaterial);
  ASSERT_EQ(material.size(), 11u);
  EXPECT_EQ(material[0].name, "無");
  EXPECT_EQ(material[9].name, "横向きトゲ?");
  const std::vector<LegendEntry> boxes = OverlayLegend(Overlay::kBoxKind);
  ASSERT_EQ(boxes.size(), 24u);
  EXPECT_EQ(boxes[0].name, "無");
  EXPECT_EQ(boxes[1].name, "星箱");
  EXPECT_EQ(boxes[22].name, "3*3銅箱");
  const std::vector<LegendEntry> slide = OverlayLegend(Overlay::kSlideSpeed);
  ASSERT_EQ(slide.size(), 13u);
  EXPECT_EQ(slide[0].name, "-128..-16");
  EXPECT_EQ(slide[6].name, "0");
  EXPECT_EQ(slide[5].name, "-1");
  EXPECT_EQ(OverlayValueName(Overlay::kSlideSpeed, 0xFE), "-2");  // the byte is signed
  EXPECT_EQ(OverlayValueName(Overlay::kSlideSpeed, 0x05), "4..7");
  EXPECT_TRUE(OverlayLegend(Overlay::kNone).empty());
}

TEST(OverlayName, ReadsBackEachName) {
  for (const Overlay overlay : {Overlay::kNone, Overlay::kTerrain, Overlay::kMaterial,
                                Overlay::kSlideSpeed, Overlay::kBoxKind}) {
    EXPECT_EQ(OverlayFromName(OverlayName(overlay)), overlay);
  }
  EXPECT_EQ(OverlayName(Overlay::kSlideSpeed), "slide");
  EXPECT_FALSE(OverlayFromName("Terrain"));
  EXPECT_FALSE(OverlayFromName(""));
}

// A 6 x 2 stage whose cells hold six different terrains, materials, speeds and boxes.
Stage PropertyStage() {
  Stage stage = fixture::MakeBlankStage(6, 2);
  const uint8_t terrains[] = {0x00, 0x02, 0x08, 0x40, 0x06, 0x20};
  const uint8_t materials[] = {0, 8, 56, 192, 3, 40};
  const uint8_t speeds[] = {0, 1, 0xFF, 0x7F, 0x80, 5};
  const uint16_t boxes[] = {kNoBox, 0, 22, 53, 7, 1000};
  for (uint32_t c = 0; c < 6; ++c) {
    for (uint32_t r = 0; r < 2; ++r) {
      EXPECT_TRUE(WriteCell(stage, Grid::kMap, c, r,
                            MapCell::Of(1, terrains[c], materials[c], speeds[c]).word));
      EXPECT_TRUE(WriteCell(stage, Grid::kEpMap, c, r, r == 0 ? boxes[c] : kNoBox));
    }
  }
  stage.foes = {FoeRecord{.x = 8, .y = 8}};
  return stage;
}

TEST(Overlay, ColoursEachCellByItsPropertyAtEveryStep) {
  const Stage stage = PropertyStage();
  DisplayOptions no_markers;
  no_markers.markers = false;
  for (const Overlay overlay : kOverlays) {
    for (int i = 0; i < ZoomStep::kCount; ++i) {
      const ZoomStep zoom = ZoomStep::FromIndex(i);
      const int z = zoom.cell_pixels();
      Surface picture(6 * z, 2 * z);
      DrawZoomedPart({stage, no_markers, Selection{}, testing_zoom::SharedResources(),
                      testing_zoom::SharedResources().tile_means, nullptr, zoom, overlay},
                     picture);
      // The grid's lines: 1 pixel at 8 and 16, repeated at 32 and 64.
      const int grid = z >= 32 ? z / 16 : z >= 8 ? 1 : 0;
      for (uint32_t c = 0; c < 6; ++c) {
        for (uint32_t r = 0; r < 2; ++r) {
          const uint32_t value = *ReadCell(stage, OverlayGrid(overlay), c, r);
          const int screen_row = 1 - static_cast<int>(r);
          for (int y = grid; y < z; ++y) {
            for (int x = grid; x < z; ++x) {
              ASSERT_EQ(picture.pixel(static_cast<int>(c) * z + x, screen_row * z + y),
                        OverlayColour(overlay, value))
                  << OverlayName(overlay) << " at " << z << " pixels, cell " << c << "," << r;
            }
          }
          if (grid) {
            EXPECT_EQ(picture.pixel(static_cast<int>(c) * z, screen_row * z), MakeRgb(0, 0, 0));
          }
        }
      }
    }
  }
}

TEST(Overlay, DrawsNoBoxesNorMovingTerrainButTheMarkersAndTheSelection) {
  Stage stage = PropertyStage();
  // A moving cell over cell (0, 0), and an item at (72, 8), in cell (4, 0).
  fixture::SetBank(stage, 0, BankHeader{0, 0, 2, 2, 0, 0, 0, 0}, {{0, 0, 1, 0xFF}});
  stage.foes.reset();
  stage.supplies = {SupplyRecord{.x = 72, .y = 8}};
  const Rgb blue = MakeRgb(0, 0, 255);
  auto draw = [&](int z, const Selection& selection) {
    Surface picture(6 * z, 2 * z);
    DrawZoomedPart({stage, DisplayOptions{}, selection, testing_zoom::SharedResources(),
                    testing_zoom::SharedResources().tile_means, nullptr,
                    *ZoomStep::FromCellPixels(z), Overlay::kMaterial},
                   picture);
    return picture;
  };
  const Rgb no_material = OverlayColour(Overlay::kMaterial, MapCell::Of(1, 0, 0, 0).word);
  const Rgb metal = OverlayColour(Overlay::kMaterial, MapCell::Of(1, 0x08, 56, 0xFF).word);
  // At 16 pixels: the moving cell's square (0, 16) - (16, 32) and the 4 x 4 box from (2, 0),
  // which covers cell (2, 1) at (32, 0) - (48, 16), show the cells' materials; the item's marker
  // is centred on (72, 24).
  const Surface sixteen = draw(16, Selection{});
  EXPECT_EQ(sixteen.pixel(8, 24), no_material);
  EXPECT_EQ(sixteen.pixel(40, 8), metal);
  EXPECT_EQ(sixteen.pixel(72, 24), blue);
  // At 1 pixel: the same cells at (0, 1) and (2, 0), the item's dot around (4, 1).
  const Surface one = draw(1, Selection{});
  EXPECT_EQ(one.pixel(0, 1), no_material);
  EXPECT_EQ(one.pixel(2, 0), metal);
  EXPECT_EQ(one.pixel(4, 1), blue);
  // The selected cell's outline at both.
  Selection cell;
  cell.selection_mode = kCellSelected;
  cell.selected_cell_x = 4;
  cell.selected_cell_y = 1;
  EXPECT_EQ(draw(16, cell).pixel(64, 0), MakeRgb(255, 0, 0));
  // At 1 pixel the 8 x 8 square from (1, -3): its left side at columns 1 and 2.
  EXPECT_EQ(draw(1, cell).pixel(1, 1), MakeRgb(255, 0, 0));
  EXPECT_EQ(draw(1, cell).pixel(2, 0), MakeRgb(255, 0, 0));
}

}  // namespace
}  // namespace quillmere
