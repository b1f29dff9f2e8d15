// Writes the demo stage (samples/demo.dat): a 48 x 20 map that shows every terrain kind with every
// shape it has art for, flag bits, boxes of every kind with a sprite and one without, two moving
// terrain banks, objects of all five kinds and coloured appearance layers.
//
// usage: make_demo [OUT]   (default samples/demo.dat)
#include "document/file_io.h"
#include "document/map_cell.h"
#include "document/stage.h"
#include "document/stage_writer.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace quillmere {
namespace {

constexpr uint32_t kWidth = 48;
constexpr uint32_t kHeight = 20;

// Terrain kinds.
constexpr uint32_t kGround = 0x00, kIce = 0x20, kLadder = 0x02, kWater = 0x08, kEdge = 0x04,
                   kWaterEdge = 0x0C, kSpikes = 0x10, kWaterSpikes = 0x18, kIceLadder = 0x22,
                   kLava = 0x40;

// Appearance words of chosen colours (the colour ignores the low byte).
constexpr uint32_t kSky = 0xE699EE00, kCave = 0xF421AE00, kEarth = 0x00409C00, kGrass = 0x68233200,
                   kFlower = 0xEF940900, kRock = 0x009A6600, kWaterColour = 0xD2052200,
                   kLavaColour = 0x23A45900, kPink = 0x588B4000, kIceColour = 0x61651300,
                   kWood = 0x47B2E300;

uint32_t Cell(uint32_t shape, uint32_t terrain, uint32_t material = 0, int slide = 0) {
  return MapCell::Of(static_cast<uint8_t>(shape), static_cast<uint8_t>(terrain),
                     static_cast<uint8_t>(material), static_cast<uint8_t>(slide))
      .word;
}

// Every cell the demo writes lies inside its grids; a cell outside them is a fault of this program.
void Put(Stage& stage, Grid grid, uint32_t column, uint32_t row, uint32_t value) {
  if (!WriteCell(stage, grid, column, row, value)) {
    std::fprintf(stderr, "make_demo: cell (%u, %u) lies outside its grid\n", column, row);
    std::abort();
  }
}

Stage MakeDemoStage() {
  Stage stage;
  stage.header.magic = kStageMagic;
  stage.map_width = kWidth;
  stage.map_height = kHeight;
  const std::size_t cells = std::size_t{kWidth} * kHeight;
  stage.map_cells.emplace(cells, 0);
  for (SubMap& submap : stage.submaps) {
    submap.width = kWidth;
    submap.height = kHeight;
    submap.cells.emplace(cells, kEmptyAppearance);
  }
  stage.epmap_width = kWidth;
  stage.epmap_height = kHeight;
  stage.epmap_cells.emplace(cells, kNoBox);
  auto set = [&](uint32_t c, uint32_t r, uint32_t word) { Put(stage, Grid::kMap, c, r, word); };
  auto box = [&](uint32_t c, uint32_t r, uint32_t kind) { Put(stage, Grid::kEpMap, c, r, kind); };

  // The floor: walls along the bottom row, the left ones carrying material and slide-speed bits.
  for (uint32_t c = 0; c < kWidth; ++c) set(c, 0, Cell(1, kGround));
  const uint32_t materials[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 192};
  for (uint32_t i = 0; i < 10; ++i) set(i, 0, Cell(1, kGround, materials[i], 0));
  for (uint32_t n = 0; n < 8; ++n) set(10 + n, 0, Cell(1, kGround, 0, 1 << n));
  set(18, 0, Cell(1, kGround, 0xFF, -1));  // every bit in both strips

  // The shape gallery: each terrain kind with the shapes it has art for, one shape id per column.
  for (uint32_t s = 1; s <= 25; ++s) {
    set(s, 18, Cell(s, kGround));
    set(s, 14, Cell(s, kIce));
    set(s, 10, Cell(s, kLava));
  }
  for (uint32_t s = 0; s <= 25; ++s) set(s, 12, Cell(s, kWater));
  for (uint32_t s = 26; s <= 51; ++s) {
    set(s - 26, 16, Cell(s, kGround));
    set(s - 26, 6, Cell(s, kWater));
    set(s - 26, 4, Cell(s, kIce));
    set(s - 26, 2, Cell(s, kLava));
  }
  // The special kinds, and two cells the atlas does not cover.
  set(1, 8, Cell(0, kLadder));
  set(2, 8, Cell(26, kLadder));
  set(3, 8, Cell(39, kLadder));
  set(5, 8, Cell(1, kEdge));
  set(6, 8, Cell(1, kWaterEdge));
  set(8, 8, Cell(0, kSpikes));
  set(9, 8, Cell(0, kWaterSpikes));
  set(11, 8, Cell(26, kIceLadder));
  set(12, 8, Cell(39, kIceLadder));
  set(14, 8, Cell(1, 0x06));      // a terrain kind without a row: "?"
  set(15, 8, Cell(52, kGround));  // a shape without a column: "?"
  // A ladder going up from the floor to the first gallery row.
  set(22, 1, Cell(0, kLadder));
  set(22, 2, Cell(26, kLadder));

  // Boxes on the right: the big ones standing on the floor, then the middle sizes, then one of each
  // single-cell kind and a kind without a sprite.
  box(28, 1, 22);  // 4*4
  box(33, 1, 5);   // 3*3
  box(37, 1, 53);  // 3*3 copper
  box(41, 1, 31);  // stairs
  box(45, 1, 41);  // 2*2 copper
  box(28, 6, 2);   // 2*2
  box(31, 6, 24);  // convex
  box(35, 7, 25);  // T, reaching down to row 6
  box(39, 6, 27);  // 3*1
  box(43, 6, 28);  // 1*3
  const uint32_t singles[] = {0, 4, 18, 19, 20, 21, 30, 32, 33, 34, 36, 47};
  for (uint32_t i = 0; i < 12; ++i) box(28 + i, 10, singles[i]);
  box(41, 10, 7);                                                   // no sprite: drawn as "07"
  for (uint32_t c = 28; c < 42; ++c) set(c, 9, Cell(26, kGround));  // a shelf under them

  // Two moving-terrain banks: a platform of walls, and a block of slopes with flag bits and a shape
  // the atlas does not cover.
  stage.bank_offsets[0] = 1;
  stage.bank_data[0] = std::vector<BankEntry>{{0, 0, 1, 0x00}, {1, 0, 1, 0x00}, {2, 0, 1, 0x00},
                                              {3, 0, 1, 0x00}, {0, 1, 2, 0x00}, {3, 1, 8, 0x00}};
  stage.banks[0] = BankHeader{29, 13, 4, 2, 6, 0, 0, 0};
  stage.bank_offsets[5] = 1;
  stage.bank_data[5] = std::vector<BankEntry>{
      {0, 0, 1, 0x01}, {1, 0, 1, 0x80}, {2, 0, 1, 0x00}, {1, 1, 26, 0x10}, {2, 2, 60, 0x00}};
  stage.banks[5] = BankHeader{38, 13, 3, 3, 5, 0, 0, 0};

  // Objects: positions in pixels from the bottom-left corner.
  auto at = [](double cells) { return static_cast<uint32_t>(cells * 16); };
  stage.foes = std::vector<FoeRecord>{
      {.kind = 2, .group = -1, .x = at(24.5), .y = at(1)},
      {.kind = 1, .group = -1, .x = at(30.5), .y = at(17.5)},
      {.kind = 10, .group = 0, .x = at(31), .y = at(15)},
  };
  stage.eps = std::vector<EventPointRecord>{
      {.kind = 5, .x = at(1.5), .y = at(1)},
      {.kind = 0, .x = at(46.5), .y = at(1)},
      {.kind = 8, .x = at(20.5), .y = at(1)},
  };
  stage.supplies = std::vector<SupplyRecord>{
      {.kind = 0, .movement = 0, .group = -1, .x = at(33.5), .y = at(18.5)},
      {.kind = 0, .movement = 0, .group = -1, .x = at(35.5), .y = at(18.5)},
      {.kind = 3, .movement = 1, .variant = 4, .group = -1, .x = at(37.5), .y = at(18.5)},
      {.kind = 9, .movement = 0, .variant = 1, .group = 5, .x = at(39.5), .y = at(17)},
  };
  stage.bosses = std::vector<BossRecord>{{.kind = 1, .x = at(44), .y = at(16)}};
  stage.spcobjs = std::vector<SpcobjRecord>{
      {.kind = 1, .serial = 0, .group = -1, .x = at(46.5), .y = at(11.5)},
      {.kind = 2, .serial = 1, .group = -1, .x = at(26.5), .y = at(8.5)},
  };
  stage.subsection3 = std::vector<SubSection3Record>{{.x0 = 1, .x4 = 2}};

  // Appearance: sky behind everything, earth under the floor, water behind the gallery's water
  // rows and a cave behind the banks; a foreground colour for every solid cell by its terrain (rock
  // where no other fits); flowers along the floor and pink decorations on the boxes.
  for (uint32_t r = 0; r < kHeight; ++r) {
    for (uint32_t c = 0; c < kWidth; ++c) {
      uint32_t background = r == 0 ? kEarth : kSky;
      if ((r == 12 || r == 6) && c <= 25) background = kWaterColour;
      if (r >= 13 && r <= 15 && c >= 29 && c <= 40) background = kCave;
      Put(stage, Grid::kSubMap2, c, r, background | (c & 0xFF));
      const uint32_t word = *ReadCell(stage, Grid::kMap, c, r);
      if (word >> 24 == 0 && ((word >> 16) & 0xFF) != kLadder) continue;
      uint32_t foreground = kRock;
      switch ((word >> 16) & 0xFF) {
        case kGround:
          foreground = r == 0 ? kGrass : kRock;
          break;
        case kIce:
        case kIceLadder:
          foreground = kIceColour;
          break;
        case kLava:
          foreground = kLavaColour;
          break;
        case kLadder:
          foreground = kWood;
          break;
        default:
          break;
      }
      Put(stage, Grid::kSubMap1, c, r, foreground);
    }
  }
  for (uint32_t c = 1; c < 26; c += 3) Put(stage, Grid::kSubMap0, c, 1, kFlower);
  for (uint32_t c = 28; c < 42; ++c) Put(stage, Grid::kSubMap0, c, 10, kPink);

  stage.background_id = 3;
  stage.graphic_set = 7;
  stage.bgm_name = "demo_stage_bgm";
  return stage;
}

}  // namespace
}  // namespace quillmere

int main(int argc, char** argv) {
  const std::string path = argc > 1 ? argv[1] : "samples/demo.dat";
  if (argc > 2) {
    std::fputs("usage: make_demo [OUT]\n", stderr);
    return 2;
  }
  const std::vector<uint8_t> bytes = *quillmere::WriteStage(quillmere::MakeDemoStage());
  if (const quillmere::Status saved = quillmere::SaveFileSafely(path, bytes); !saved) {
    std::fprintf(stderr, "%s\n", saved.message().c_str());
    return 1;
  }
  std::printf("wrote %s (%zu bytes)\n", path.c_str(), bytes.size());
  return 0;
}
