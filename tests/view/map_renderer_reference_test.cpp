// The renderer draws the grid as it goes and visits cells row by row, for speed. This compares it
// with a plain drawing of the steps in their order (column by column, the grid at the end) on many
// random stages, including buffers smaller than the map, short grids and far-away objects.
#include "resources/resources.h"
#include "support/draw_line.h"
#include "view/appearance_colour.h"
#include "view/map_renderer.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <random>

namespace quillmere {
namespace {

// Checks RenderMap against ReferenceRender, which paints whole passes one over the other: white
// ground, cells, moving terrain, boxes, grid, selected cell, markers and selected object. Where
// two passes touch the same pixel the later one wins, so their order is the behaviour being pinned
// down. MakeRandomCase supplies small stages with buffers that may be cut short or reach past the
// map. Both renderers start from equal surfaces and must agree on each pixel and on whether a box
// without a sprite was met.
constexpr Rgb kWhite = MakeRgb(255, 255, 255);
constexpr Rgb kBlack = MakeRgb(0, 0, 0);

// Each set bit n draws a dot 2 pixels wide from left + 2n + 1. Bit 0 covers 1 to 3, and bit 7
// covers 15 to 17, one pixel into the next column. A later cell and the grid line cover that
// pixel, except right of the map's last column, where it stays visible.
void Dots(Surface& b, uint32_t bits, int64_t left, int64_t top) {
  const Rgb colours[8] = {MakeRgb(255, 0, 0),   MakeRgb(255, 128, 0), MakeRgb(255, 255, 0),
                          MakeRgb(0, 255, 0),   MakeRgb(0, 255, 255), MakeRgb(0, 0, 255),
                          MakeRgb(255, 0, 255), MakeRgb(255, 0, 128)};
  for (int n = 0; n < 8; ++n) {
    if (bits & (1u << n)) b.FillRect(left + 2 * n + 1, top, left + 2 * n + 3, top + 2, colours[n]);
  }
}

template <typename Record>
void Markers(Surface& b, const std::optional<RecordArray<Record>>& records, int64_t map_bottom,
             Rgb fill) {
  if (!records) return;
  for (const Record& r : *records) {
    // Positions may be any 32-bit number, so the sums are made in 64 bits: neither x + 4 nor a y
    // far above the map can wrap back into the picture. With the map's bottom at 128, a y of 20
    // gives 108.
    const int64_t x = r.x, y = map_bottom - int64_t{r.y};
    b.Ellipse(x - 4, y - 4, x + 4, y + 4, fill, kBlack);
  }
}

template <typename Record>
void Selected(Surface& b, const std::optional<RecordArray<Record>>& records, int index,
              int64_t map_bottom) {
  // A missing list or an index outside it draws nothing. Random cases reach this often: lists hold
  // at most 3 records, while the index goes up to 3.
  if (!records || index < 0 || static_cast<std::size_t>(index) >= records->size()) return;
  const Record& r = (*records)[static_cast<std::size_t>(index)];
  const int64_t x = r.x, y = map_bottom - int64_t{r.y};
  // The frame's square is 14 pixels wide around a marker of 8, so it surrounds the marker.
  b.OutlineRect2(x - 7, y - 7, x + 7, y + 7, MakeRgb(255, 127, 0));
}

bool ReferenceRender(const Stage& stage, const DisplayOptions& options, const Selection& selection,
                     const Resources& res, Surface& b) {
  const int64_t W = stage.map_width, H = stage.map_height;
  b.FillRect(0, 0, 16 * W, 16 * H, kWhite);
  if (stage.map_cells) {
    for (int64_t c = 0; c < W; ++c) {
      for (int64_t y = 0; y < H; ++y) {
        // Rows are stored from the bottom up and drawn from the top down: in a map of 5 rows, the
        // top row y = 0 reads stored row 4.
        const auto r = static_cast<uint32_t>(H - 1 - y);
        const auto col = static_cast<uint32_t>(c);
        if (!options.appearance) {
          const auto w = ReadCell(stage, Grid::kMap, col, r);
          // A cell past the end of a short grid has no word and keeps the white ground.
          if (!w) continue;
          const AtlasTile t = ShapeAtlasTile(*w);
          b.CopyRect(res.shape_atlas, 16 * t.column, 16 * t.row, 16, 16, 16 * c, 16 * y);
          // The low byte's dots lie in the tile's bottom two pixel rows and the next byte's near
          // its top. Both go over the tile, so they must follow the copy.
          Dots(b, *w & 0xFF, 16 * c, 16 * y + 14);
          Dots(b, (*w >> 8) & 0xFF, 16 * c, 16 * y + 2);
        } else {
          // The insets leave squares of 16, 10 and 4 pixels, drawn from the largest to the
          // smallest, so each layer stays visible as a frame around the next. An empty layer is
          // skipped and shows what lies beneath it.
          const std::pair<Grid, int> layers[] = {
              {Grid::kSubMap2, 0}, {Grid::kSubMap1, 3}, {Grid::kSubMap0, 6}};
          for (const auto& [grid, inset] : layers) {
            const auto v = ReadCell(stage, grid, col, r);
            if (!v || *v == kEmptyAppearance) continue;
            b.FillRect(16 * c + inset, 16 * y + inset, 16 * c + 16 - inset, 16 * y + 16 - inset,
                       AppearanceColour(*v));
          }
        }
      }
    }
  }
  if (!options.appearance && options.moving_terrain) {
    for (int bank = 0; bank < 16; ++bank) {
      const auto& data = stage.bank_data[bank];
      // A count of 0 hides the bank's entries here. The frame in the next loop depends on the data
      // alone and is still drawn.
      if (!data || stage.banks[bank].count == 0) continue;
      for (const BankEntry& e : *data) {
        const int64_t c = int64_t{stage.banks[bank].x} + e[0];
        // An entry's offset counts from the bank's corner, upwards like the map's rows: with 8
        // rows, a bank at y = 2 and an offset of 3, the tile goes to row 8 - 1 - 5 = 2 from the
        // top. Nothing holds it inside the map.
        const int64_t y = H - 1 - (int64_t{stage.banks[bank].y} + e[1]);
        // The shape is moved to the top byte, where a map cell's word carries it, so both kinds of
        // cell use the same tile lookup.
        const AtlasTile t = ShapeAtlasTile(uint32_t{e[2]} << 24);
        b.CopyRect(res.shape_atlas, 16 * t.column, 16 * t.row, 16, 16, 16 * c, 16 * y);
        Dots(b, e[3], 16 * c, 16 * y + 2);
        b.OutlineRect2(16 * c, 16 * y, 16 * c + 16, 16 * y + 16, MakeRgb(128, 0, 255));
      }
    }
    // The frames have a loop of their own because banks may overlap: in a single loop, the tiles
    // of a later bank would cover the frame of an earlier one.
    for (int bank = 0; bank < 16; ++bank) {
      if (!stage.bank_data[bank]) continue;
      const BankHeader& k = stage.banks[bank];
      // A bank's y is its lower edge. With 8 rows, y = 2 and a height of 3, the frame runs from
      // row 3 to row 6, which is pixel 48 to 96.
      b.OutlineRect2(16 * int64_t{k.x}, 16 * (H - k.y - k.height), 16 * (int64_t{k.x} + k.width),
                     16 * (H - k.y), MakeRgb(255, 0, 255));
    }
  }
  bool unknown = false;
  if (options.boxes && stage.epmap_cells) {
    // Sprites can reach into neighbouring cells, so the order of visits shows in the picture: a
    // later column lies over an earlier one, and within a column a lower cell lies over a higher
    // one.
    for (int64_t c = 0; c < W; ++c) {
      for (int64_t y = 0; y < H; ++y) {
        const auto k = ReadCell(stage, Grid::kEpMap, static_cast<uint32_t>(c),
                                static_cast<uint32_t>(H - 1 - y));
        if (!k || *k == kNoBox) continue;
        if (const auto s = LookupBoxSprite(*k)) {
          // A sprite stands on its cell's bottom edge and grows upwards: with a height of 2 and no
          // drop, it starts one row above the cell. The drop moves it down by whole cells.
          b.CopyRect(res.box_atlas, 16 * s->column, 16 * s->row, 16 * s->width, 16 * s->height,
                     16 * c, 16 * (y + 1 + s->drop - s->height));
        } else {
          char text[16];
          // At least two digits are written, and larger kinds take as many as they need: 0x1FF
          // gives 1FF. Eight digits and the end mark fit the buffer.
          std::snprintf(text, sizeof text, "%02" PRIX32, *k);
          b.HexText(16 * c, 16 * y, text, kBlack);
          unknown = true;
        }
      }
    }
  }
  // Lines lie on the left and top edges of cells, so the map's right and bottom edges get none.
  // They come after the boxes and so cross the sprites.
  for (int64_t i = 0; i < W; ++i) fixture::DrawLine(b, 16 * i, 0, 16 * i, 16 * H, kBlack);
  for (int64_t j = 0; j < H; ++j) fixture::DrawLine(b, 0, 16 * j, 16 * W, 16 * j, kBlack);
  if (selection.selection_mode == kCellSelected) {
    const int64_t x = 16 * int64_t{selection.selected_cell_x};
    // The cell is not held to the map. With 5 rows, row 0 has its bottom at pixel 80, while row 9
    // gives -64, above the picture.
    const int64_t bottom = 16 * (H - int64_t{selection.selected_cell_y});
    b.OutlineRect2(x, bottom - 16, x + 16, bottom, MakeRgb(255, 0, 0));
  }
  if (options.markers) {
    // The kinds are drawn in the order of their numbers in the switch below, so where markers
    // overlap, the later kind covers the earlier one.
    Markers(b, stage.foes, 16 * H, MakeRgb(255, 0, 0));
    Markers(b, stage.eps, 16 * H, MakeRgb(255, 255, 0));
    Markers(b, stage.supplies, 16 * H, MakeRgb(0, 0, 255));
    Markers(b, stage.bosses, 16 * H, MakeRgb(255, 0, 255));
    Markers(b, stage.spcobjs, 16 * H, MakeRgb(0, 255, 0));
  }
  // This does not depend on the markers option: a selected object is framed even when markers are
  // hidden.
  if (selection.selection_mode == kObjectSelected) {
    const int i = selection.selected_object_index;
    switch (selection.selected_object_kind) {
      case 0:
        Selected(b, stage.foes, i, 16 * H);
        break;
      case 1:
        Selected(b, stage.eps, i, 16 * H);
        break;
      case 2:
        Selected(b, stage.supplies, i, 16 * H);
        break;
      case 3:
        Selected(b, stage.bosses, i, 16 * H);
        break;
      case 4:
        Selected(b, stage.spcobjs, i, 16 * H);
        break;
      default:
        break;
    }
  }
  return unknown;
}

struct RandomCase {
  Stage stage;
  DisplayOptions options;
  Selection selection;
  int buffer_width = 0;
  int buffer_height = 0;
};

RandomCase MakeRandomCase(std::mt19937& random) {
  auto below = [&](uint32_t n) { return n ? static_cast<uint32_t>(random() % n) : 0u; };
  RandomCase rc;
  Stage& s = rc.stage;
  s.map_width = below(9);
  s.map_height = below(9);
  const std::size_t cells = std::size_t{s.map_width} * s.map_height;
  constexpr uint32_t kTerrains[] = {0x00, 0x20, 0x02, 0x08, 0x04, 0x0C,
                                    0x10, 0x18, 0x22, 0x40, 0x07};
  if (below(8) != 0) {
    // A quarter of the grids have a random length, from empty to full, to reach cells that have no
    // word.
    s.map_cells.emplace(below(4) == 0 ? below(static_cast<uint32_t>(cells) + 1) : cells);
    for (uint32_t& v : *s.map_cells) {
      v = below(56) << 24 | kTerrains[below(11)] << 16 | (below(2) ? below(0x10000) : 0);
    }
  }
  for (SubMap& m : s.submaps) {
    m.width = below(4) == 0 ? below(10) : s.map_width;
    m.height = below(4) == 0 ? below(10) : s.map_height;
    m.cells.emplace(std::size_t{m.width} * m.height);
    for (uint32_t& v : *m.cells)
      v = below(3) == 0 ? kEmptyAppearance : static_cast<uint32_t>(random());
  }
  s.epmap_width = below(5) == 0 ? below(10) : s.map_width;
  s.epmap_height = below(5) == 0 ? below(10) : s.map_height;
  if (below(6) != 0) {
    s.epmap_cells.emplace(std::size_t{s.epmap_width} * s.epmap_height, kNoBox);
    for (uint16_t& k : *s.epmap_cells) {
      // Kinds up to 0x1FF are mixed in so that some boxes lack a sprite and the text is drawn with
      // two digits and with three.
      if (below(3) == 0) k = static_cast<uint16_t>(below(4) == 0 ? below(0x200) : below(56));
    }
  }
  for (int b = 0; b < 16; ++b) {
    if (below(3) != 0) continue;
    s.banks[b] = BankHeader{static_cast<uint16_t>(below(12)),
                            static_cast<uint16_t>(below(12)),
                            static_cast<uint16_t>(below(6)),
                            static_cast<uint16_t>(below(6)),
                            below(3),
                            0,
                            0,
                            0};
    s.bank_data[b].emplace(below(5));
    for (BankEntry& e : *s.bank_data[b]) {
      e = {static_cast<uint8_t>(below(8)), static_cast<uint8_t>(below(8)),
           static_cast<uint8_t>(below(64)), static_cast<uint8_t>(below(256))};
    }
  }
  // The largest map is 8 x 8 cells, or 128 pixels, so positions below 150 put some markers across
  // its edge or just outside. One in eight is any 32-bit number.
  auto pos = [&] { return below(8) == 0 ? static_cast<uint32_t>(random()) : below(150); };
  auto fill = [&](auto& records) {
    if (below(5) == 0) return;
    records.emplace(below(4));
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
  rc.options = {below(2) == 0, below(4) != 0, below(4) != 0, below(4) != 0};
  rc.selection.selection_mode = static_cast<SelectionMode>(below(3));
  rc.selection.selected_cell_x = below(10);
  rc.selection.selected_cell_y = below(10);
  rc.selection.selected_object_kind = static_cast<ObjectTab>(below(5));
  rc.selection.selected_object_index = static_cast<int>(below(4));
  const BufferSize size = BackBufferSize(s, 0, 0);
  // Each side is drawn separately. One in three runs from 0 to one pixel more than needed, which
  // mostly cuts the map; the others add up to 29 spare pixels.
  rc.buffer_width = below(3) == 0 ? static_cast<int>(below(static_cast<uint32_t>(size.width) + 2))
                                  : static_cast<int>(size.width + below(30));
  rc.buffer_height = below(3) == 0 ? static_cast<int>(below(static_cast<uint32_t>(size.height) + 2))
                                   : static_cast<int>(size.height + below(30));
  return rc;
}

TEST(RenderMapReference, SamePixelsAsDrawingTheStepsInOrder) {
  const Resources resources;
  std::mt19937 random(20240611);
  for (int i = 0; i < 1500; ++i) {
    const RandomCase rc = MakeRandomCase(random);
    Surface fast(rc.buffer_width, rc.buffer_height, MakeRgb(9, 8, 7));
    // The copy starts with the same odd colour, so pixels that neither renderer touches agree, and
    // a pixel touched by just one of them stands out.
    Surface plain = fast;
    const bool fast_unknown = RenderMap(rc.stage, rc.options, rc.selection, resources, fast);
    const bool plain_unknown =
        ReferenceRender(rc.stage, rc.options, rc.selection, resources, plain);
    // The plain drawing looks at each box cell of the map whatever the buffer's size, so RenderMap
    // must also report a box without a sprite that lies outside the buffer.
    ASSERT_EQ(fast_unknown, plain_unknown) << "case " << i;
    for (int y = 0; y < fast.height(); ++y) {
      for (int x = 0; x < fast.width(); ++x) {
        ASSERT_EQ(fast.pixel(x, y), plain.pixel(x, y))
            << "case " << i << " (" << rc.stage.map_width << " x " << rc.stage.map_height
            << " cells, buffer " << fast.width() << " x " << fast.height() << ") at " << x << ","
            << y;
      }
    }
  }
}

}  // namespace
}  // namespace quillmere
