// Drawing the whole stage map into the back buffer.
#include "view/map_renderer.h"

#include "document/text_format.h"
#include "resources/resources.h"
#include "view/viewport.h"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <span>
#include <vector>

namespace quillmere {

namespace {

constexpr int kCell = 16;
constexpr Rgb kWhite = MakeRgb(255, 255, 255);
constexpr Rgb kBlack = MakeRgb(0, 0, 0);

// The dot colour of each bit of a cell's low bytes, bit 0 first.
constexpr std::array<Rgb, 8> kFlagDotColours = {
    MakeRgb(255, 0, 0),   MakeRgb(255, 128, 0), MakeRgb(255, 255, 0), MakeRgb(0, 255, 0),
    MakeRgb(0, 255, 255), MakeRgb(0, 0, 255),   MakeRgb(255, 0, 255), MakeRgb(255, 0, 128),
};

constexpr Rgb kSelectedCellPen = MakeRgb(255, 0, 0);
constexpr Rgb kSelectedObjectPen = MakeRgb(255, 127, 0);
constexpr Rgb kMovingCellPen = MakeRgb(128, 0, 255);
constexpr Rgb kMovingBlockPen = MakeRgb(255, 0, 255);

// Marker fills by object kind: foe, event point, supply, boss, special item.
constexpr std::array<Rgb, 5> kMarkerFills = {
    MakeRgb(255, 0, 0),   MakeRgb(255, 255, 0), MakeRgb(0, 0, 255),
    MakeRgb(255, 0, 255), MakeRgb(0, 255, 0),
};

struct BoxSpriteRow {
  uint32_t kind;
  BoxSprite sprite;
};

constexpr std::array<BoxSpriteRow, 22> kBoxSpriteTable = {{
    {0, {0, 0, 1, 1, 0}},  {2, {0, 1, 2, 2, 0}},  {4, {1, 0, 1, 1, 0}},  {5, {2, 1, 3, 3, 0}},
    {18, {4, 0, 1, 1, 0}}, {19, {3, 0, 1, 1, 0}}, {20, {6, 0, 1, 1, 0}}, {21, {7, 0, 1, 1, 0}},
    {22, {2, 8, 4, 4, 0}}, {24, {2, 4, 3, 2, 0}}, {25, {6, 8, 3, 2, 1}}, {27, {6, 1, 3, 1, 0}},
    {28, {5, 1, 1, 3, 0}}, {30, {5, 0, 1, 1, 0}}, {31, {6, 2, 3, 3, 0}}, {32, {8, 0, 1, 1, 0}},
    {33, {5, 5, 1, 1, 0}}, {34, {2, 0, 1, 1, 0}}, {36, {5, 4, 1, 1, 0}}, {41, {2, 6, 2, 2, 0}},
    {47, {4, 6, 1, 1, 0}}, {53, {6, 5, 3, 3, 0}},
}};

// Paints into the back buffer, keeping the grid lines drawn as it goes. The grid is drawn after the
// cells, the moving terrain and the boxes, and only its black pixels remain of what lies beneath
// it; so each cell is drawn with its grid pixels (its top row and left column) already black, and
// every later piece that covers grid pixels draws them again at once. The pixels are those of
// drawing the grid at the end, without a pass over the whole buffer.
class MapPainter {
 public:
  MapPainter(const Stage& stage, Surface& target)
      : target_(target),
        map_right_(int64_t{stage.map_width} * kCell),
        map_bottom_(int64_t{stage.map_height} * kCell) {}

  Surface& target() { return target_; }

  // True when the w x h rectangle at (x, y) lies in the buffer.
  bool Inside(int64_t x, int64_t y, int64_t w = kCell, int64_t h = kCell) const {
    return x >= 0 && y >= 0 && x + w <= target_.width() && y + h <= target_.height();
  }

  Rgb* At(int64_t x, int64_t y) {
    return target_.pixels().data() + static_cast<std::size_t>(y) * target_.width() +
           static_cast<std::size_t>(x);
  }

  // A cell from a 16 x 16 source square of an atlas, with its grid pixels.
  void Tile(const Surface& atlas, AtlasTile tile, int64_t px, int64_t py) {
    const int64_t sx = int64_t{tile.column} * kCell;
    const int64_t sy = int64_t{tile.row} * kCell;
    if (Inside(px, py) && sx + kCell <= atlas.width() && sy + kCell <= atlas.height()) {
      const Rgb* from = atlas.pixels().data() + static_cast<std::size_t>(sy) * atlas.width() +
                        static_cast<std::size_t>(sx);
      Rgb* to = At(px, py);
      const std::size_t stride = static_cast<std::size_t>(target_.width());
      std::fill_n(to, kCell, kBlack);
      for (int row = 1; row < kCell; ++row) {
        from += atlas.width();
        to += stride;
        std::memcpy(to, from, kCell * sizeof(Rgb));
        to[0] = kBlack;
      }
      return;
    }
    target_.CopyRect(atlas, sx, sy, kCell, kCell, px, py);
    Regrid(px, py, px + kCell, py + kCell);
  }

  // A cell of one colour, with its grid pixels.
  void Solid(Rgb colour, int64_t px, int64_t py) {
    if (Inside(px, py)) {
      Rgb* to = At(px, py);
      const std::size_t stride = static_cast<std::size_t>(target_.width());
      std::fill_n(to, kCell, kBlack);
      for (int row = 1; row < kCell; ++row) {
        to += stride;
        to[0] = kBlack;
        std::fill_n(to + 1, kCell - 1, colour);
      }
      return;
    }
    target_.FillRect(px, py, px + kCell, py + kCell, colour);
    Regrid(px, py, px + kCell, py + kCell);
  }

  // The square [inset, 16 - inset) of the cell at (px, py); it never touches the grid pixels.
  void Inset(Rgb colour, int64_t px, int64_t py, int inset) {
    if (Inside(px, py)) {
      Rgb* to = At(px + inset, py + inset);
      for (int row = inset; row < kCell - inset; ++row) {
        std::fill_n(to, kCell - 2 * inset, colour);
        to += target_.width();
      }
      return;
    }
    target_.FillRect(px + inset, py + inset, px + kCell - inset, py + kCell - inset, colour);
  }

  // The 2 x 2 dots of one byte of flag bits along a strip of the cell at (px, py), bit n at
  // x = px + 2n + 1. Bit 7's second column falls on the next cell's first column; without spill it
  // is left out, for a caller that knows a grid line is drawn there.
  void FlagDots(uint32_t bits, int64_t px, int64_t strip_top, bool spill = true) {
    if (Inside(px, strip_top, kCell + 1, 2) || (!spill && Inside(px, strip_top, kCell, 2))) {
      Rgb* row0 = At(px, strip_top);
      Rgb* row1 = row0 + target_.width();
      for (int n = 0; n < 8; ++n) {
        if (!(bits & (1u << n))) continue;
        const Rgb colour = kFlagDotColours[static_cast<std::size_t>(n)];
        row0[2 * n + 1] = row1[2 * n + 1] = colour;
        if (n < 7 || spill) row0[2 * n + 2] = row1[2 * n + 2] = colour;
      }
      return;
    }
    for (int n = 0; n < 8; ++n) {
      if (!(bits & (1u << n))) continue;
      const int64_t x = px + 2 * n + 1;
      const int64_t right = n < 7 || spill ? x + 2 : x + 1;
      target_.FillRect(x, strip_top, right, strip_top + 2,
                       kFlagDotColours[static_cast<std::size_t>(n)]);
    }
  }

  // Draws the grid pixels in [left, right) x [top, bottom) again: vertical lines at x = 16 i and
  // horizontal ones at y = 16 j inside the map, none along its right and bottom edges.
  void Regrid(int64_t left, int64_t top, int64_t right, int64_t bottom) {
    left = std::max<int64_t>(left, 0);
    top = std::max<int64_t>(top, 0);
    right = std::min<int64_t>({right, map_right_, target_.width()});
    bottom = std::min<int64_t>({bottom, map_bottom_, target_.height()});
    if (left >= right || top >= bottom) return;
    const int64_t first_column = (left + kCell - 1) / kCell * kCell;
    for (int64_t y = top; y < bottom; ++y) {
      Rgb* row = At(0, y);
      if (y % kCell == 0) {
        std::fill(row + left, row + right, kBlack);
        continue;
      }
      for (int64_t x = first_column; x < right; x += kCell) row[x] = kBlack;
    }
  }

 private:
  Surface& target_;
  int64_t map_right_;
  int64_t map_bottom_;
};

// A row of cells whose 16 pixel rows lie wholly in the buffer is written one pixel row at a time
// across all its cells, so that the buffer is written in memory order.
bool BandInside(const Surface& target, int64_t w, int64_t py) {
  return py + kCell <= target.height() && w * kCell <= target.width();
}

void DrawCollisionCells(const Stage& stage, const Resources& resources, MapPainter& painter) {
  const int64_t w = stage.map_width;
  const int64_t h = stage.map_height;
  const Surface& atlas = resources.shape_atlas;
  Surface& target = painter.target();
  const std::size_t stride = static_cast<std::size_t>(target.width());
  // The cells of one row: their tile's first pixel (nullptr for a cell the map does not hold,
  // drawn as background) and their word.
  std::vector<const Rgb*> sources(static_cast<std::size_t>(w));
  std::vector<uint32_t> words(static_cast<std::size_t>(w));
  // Cells overlap only where bit 7's dot reaches into the right-hand neighbour of the same row,
  // which is drawn after it; going row by row gives the pixels of the column-by-column order, and
  // keeps the writes close together in memory.
  for (int64_t y = 0; y < h; ++y) {
    const uint32_t r = static_cast<uint32_t>(h - 1 - y);
    const int64_t py = y * kCell;
    if (!BandInside(target, w, py)) {
      for (int64_t c = 0; c < w; ++c) {
        const int64_t px = c * kCell;
        const std::optional<uint32_t> cell =
            ReadCell(stage, Grid::kMap, static_cast<uint32_t>(c), r);
        if (!cell) {
          painter.Solid(kWhite, px, py);  // the background of a cell the map does not hold
          continue;
        }
        painter.Tile(atlas, ShapeAtlasTile(*cell), px, py);
        if (*cell & 0xFFu) painter.FlagDots(*cell & 0xFFu, px, py + 14);
        if (*cell & 0xFF00u) painter.FlagDots((*cell >> 8) & 0xFFu, px, py + 2);
      }
      continue;
    }
    for (int64_t c = 0; c < w; ++c) {
      const std::optional<uint32_t> cell = ReadCell(stage, Grid::kMap, static_cast<uint32_t>(c), r);
      const auto i = static_cast<std::size_t>(c);
      sources[i] = nullptr;
      words[i] = 0;
      if (!cell) continue;
      const AtlasTile tile = ShapeAtlasTile(*cell);
      sources[i] =
          atlas.pixels().data() +
          static_cast<std::size_t>(tile.row) * kCell * static_cast<std::size_t>(atlas.width()) +
          static_cast<std::size_t>(tile.column) * kCell;
      words[i] = *cell;
    }
    Rgb* band = painter.At(0, py);
    std::fill_n(band, w * kCell, kBlack);  // the horizontal grid line
    for (int row = 1; row < kCell; ++row) {
      Rgb* to = band + static_cast<std::size_t>(row) * stride;
      const std::size_t from_offset = static_cast<std::size_t>(row) * atlas.width();
      for (std::size_t i = 0; i < sources.size(); ++i, to += kCell) {
        if (sources[i]) {
          std::memcpy(to, sources[i] + from_offset, kCell * sizeof(Rgb));
        } else {
          std::fill_n(to, kCell, kWhite);
        }
        to[0] = kBlack;  // the vertical grid line
      }
    }
    for (std::size_t i = 0; i < words.size(); ++i) {
      if (!(words[i] & 0xFFFFu)) continue;
      const int64_t px = static_cast<int64_t>(i) * kCell;
      // Bit 7's second column lands on the next cell's grid line, which stays black; only after
      // the last column does it remain.
      const bool last = i + 1 == words.size();
      if (words[i] & 0xFFu) painter.FlagDots(words[i] & 0xFFu, px, py + 14, last);
      if (words[i] & 0xFF00u) painter.FlagDots((words[i] >> 8) & 0xFFu, px, py + 2, last);
    }
  }
}

void DrawAppearanceCells(const Stage& stage, MapPainter& painter) {
  const int64_t w = stage.map_width;
  const int64_t h = stage.map_height;
  Surface& target = painter.target();
  const std::size_t stride = static_cast<std::size_t>(target.width());
  auto colour_of = [&](Grid grid, int64_t c, uint32_t r) -> std::optional<Rgb> {
    const std::optional<uint32_t> v = ReadCell(stage, grid, static_cast<uint32_t>(c), r);
    if (!v || *v == kEmptyAppearance) return std::nullopt;
    return AppearanceColour(*v);
  };
  std::vector<Rgb> backgrounds(static_cast<std::size_t>(w));
  // SubMap2 (background) fills the whole cell, SubMap1 pixels 3 to 12, SubMap0 pixels 6 to 9.
  for (int64_t y = 0; y < h; ++y) {
    const uint32_t r = static_cast<uint32_t>(h - 1 - y);
    const int64_t py = y * kCell;
    if (BandInside(target, w, py)) {
      for (int64_t c = 0; c < w; ++c) {
        backgrounds[static_cast<std::size_t>(c)] = colour_of(Grid::kSubMap2, c, r).value_or(kWhite);
      }
      Rgb* band = painter.At(0, py);
      std::fill_n(band, w * kCell, kBlack);  // the horizontal grid line
      for (int row = 1; row < kCell; ++row) {
        Rgb* to = band + static_cast<std::size_t>(row) * stride;
        for (const Rgb colour : backgrounds) {
          to[0] = kBlack;  // the vertical grid line
          std::fill_n(to + 1, kCell - 1, colour);
          to += kCell;
        }
      }
    }
    for (int64_t c = 0; c < w; ++c) {
      const int64_t px = c * kCell;
      if (!BandInside(target, w, py)) {
        painter.Solid(colour_of(Grid::kSubMap2, c, r).value_or(kWhite), px, py);
      }
      if (const auto colour = colour_of(Grid::kSubMap1, c, r)) painter.Inset(*colour, px, py, 3);
      if (const auto colour = colour_of(Grid::kSubMap0, c, r)) painter.Inset(*colour, px, py, 6);
    }
  }
}

void DrawMovingCells(const Stage& stage, const Resources& resources, MapPainter& painter) {
  const int64_t h = stage.map_height;
  for (std::size_t b = 0; b < stage.bank_data.size(); ++b) {
    const auto& data = stage.bank_data[b];
    if (!data || stage.banks[b].count == 0) continue;
    for (const BankEntry& entry : *data) {
      const int64_t c = int64_t{stage.banks[b].x} + entry[0];
      const int64_t r = int64_t{stage.banks[b].y} + entry[1];
      const int64_t px = c * kCell;
      const int64_t py = (h - 1 - r) * kCell;
      painter.Tile(resources.shape_atlas, ShapeAtlasTile(uint32_t{entry[2]} << 24), px, py);
      painter.FlagDots(entry[3], px, py + 2);
      painter.target().OutlineRect2(px, py, px + kCell, py + kCell, kMovingCellPen);
      painter.Regrid(px, py, px + kCell + 1, py + kCell);
    }
  }
}

void DrawMovingBlocks(const Stage& stage, MapPainter& painter) {
  const int64_t h = stage.map_height;
  for (std::size_t b = 0; b < stage.bank_data.size(); ++b) {
    if (!stage.bank_data[b]) continue;
    const BankHeader& bank = stage.banks[b];
    const int64_t left = int64_t{bank.x} * kCell;
    const int64_t top = (h - bank.y - bank.height) * kCell;
    const int64_t right = (int64_t{bank.x} + bank.width) * kCell;
    const int64_t bottom = (h - bank.y) * kCell;
    painter.target().OutlineRect2(left, top, right, bottom, kMovingBlockPen);
    painter.Regrid(left, top, right, top + 2);
    painter.Regrid(left, bottom - 2, right, bottom);
    painter.Regrid(left, top, left + 2, bottom);
    painter.Regrid(right - 2, top, right, bottom);
  }
}

// Returns true when a kind without a sprite was drawn as its text.
bool DrawBoxes(const Stage& stage, const Resources& resources, MapPainter& painter) {
  if (!stage.epmap_cells) return false;
  const int64_t w = stage.map_width;
  const int64_t h = stage.map_height;
  bool unknown_kind = false;
  // Sprites overlap across rows and columns, so they are drawn column by column, each column from
  // the top. The grid is read row by row (in memory order) and its boxes sorted by column, keeping
  // the order within a column.
  struct Box {
    int64_t c;
    int64_t y;
    uint32_t kind;
  };
  std::vector<Box> found;
  std::vector<std::size_t> per_column(static_cast<std::size_t>(w) + 1, 0);
  for (int64_t y = 0; y < h; ++y) {
    const uint32_t r = static_cast<uint32_t>(h - 1 - y);
    for (int64_t c = 0; c < w; ++c) {
      const std::optional<uint32_t> k = ReadCell(stage, Grid::kEpMap, static_cast<uint32_t>(c), r);
      if (!k || *k == kNoBox) continue;
      found.push_back({c, y, *k});
      ++per_column[static_cast<std::size_t>(c) + 1];
    }
  }
  for (std::size_t c = 1; c < per_column.size(); ++c) per_column[c] += per_column[c - 1];
  std::vector<Box> boxes(found.size());
  for (const Box& box : found) boxes[per_column[static_cast<std::size_t>(box.c)]++] = box;
  for (const Box& box : boxes) {
    const int64_t left = box.c * kCell;
    if (const std::optional<BoxSprite> sprite = LookupBoxSprite(box.kind)) {
      const int64_t top = (box.y + 1 + sprite->drop - sprite->height) * kCell;
      const int64_t width = int64_t{sprite->width} * kCell;
      const int64_t height = int64_t{sprite->height} * kCell;
      painter.target().CopyRect(resources.box_atlas, int64_t{sprite->column} * kCell,
                                int64_t{sprite->row} * kCell, width, height, left, top);
      painter.Regrid(left, top, left + width, top + height);
    } else {
      char text[16];
      std::snprintf(text, sizeof text, "%02" PRIX32, box.kind);
      const int64_t length = static_cast<int64_t>(std::strlen(text));
      const int64_t top = box.y * kCell;
      painter.target().HexText(left, top, text, kBlack);
      painter.Regrid(left, top, left + Surface::kHexAdvance * length + 1,
                     top + Surface::kHexBoxHeight);
      unknown_kind = true;
    }
  }
  return unknown_kind;
}

template <typename Record>
std::span<const Record> RecordsOf(const std::optional<std::vector<Record>>& array) {
  if (!array) return {};
  return *array;
}

template <typename Fn>
void ForEachMarker(const Stage& stage, Fn&& fn) {
  for (const FoeRecord& r : RecordsOf(stage.foes)) fn(kTabFoe, ObjectPoint{r.x, r.y});
  for (const EventPointRecord& r : RecordsOf(stage.eps)) fn(kTabEventPoint, ObjectPoint{r.x, r.y});
  for (const SupplyRecord& r : RecordsOf(stage.supplies)) fn(kTabSupply, ObjectPoint{r.x, r.y});
  for (const BossRecord& r : RecordsOf(stage.bosses)) fn(kTabBoss, ObjectPoint{r.x, r.y});
  for (const SpcobjRecord& r : RecordsOf(stage.spcobjs)) fn(kTabSpcobj, ObjectPoint{r.x, r.y});
}

}  // namespace

AtlasTile ShapeAtlasTile(uint32_t cell) {
  constexpr AtlasTile kUnknown{0, 9};
  int row = 0;
  switch ((cell >> 16) & 0xFFu) {
    case 0x00:
      row = 0;
      break;
    case 0x20:
      row = 1;
      break;
    case 0x02:
      row = 2;
      break;
    case 0x08:
      row = 3;
      break;
    case 0x04:
      row = 4;
      break;
    case 0x0C:
      row = 5;
      break;
    case 0x10:
      row = 6;
      break;
    case 0x18:
      row = 7;
      break;
    case 0x22:
      row = 8;
      break;
    case 0x40:
      row = 9;
      break;
    default:
      return kUnknown;
  }
  const uint32_t shape = cell >> 24;
  if (shape >= 52) return kUnknown;
  return {static_cast<int>(shape), row};
}

std::optional<BoxSprite> LookupBoxSprite(uint32_t kind) {
  for (const BoxSpriteRow& row : kBoxSpriteTable) {
    if (row.kind == kind) return row.sprite;
  }
  return std::nullopt;
}

Rgb AppearanceColour(uint32_t value) {
  uint32_t t = (value >> 8) ^ (value >> 24);
  t *= 123u;
  t ^= 0x12345678u;
  return MakeRgb(static_cast<uint8_t>(t), static_cast<uint8_t>(t >> 8),
                 static_cast<uint8_t>(t >> 16));
}

BufferSize BackBufferSize(const Stage& stage, int view_width, int view_height) {
  return {std::max<int64_t>(int64_t{stage.map_width} * kCell, std::max(view_width, 0)),
          std::max<int64_t>(int64_t{stage.map_height} * kCell, std::max(view_height, 0))};
}

std::optional<std::string> CheckBackBufferSize(const Stage& stage, int view_width,
                                               int view_height) {
  const BufferSize size = BackBufferSize(stage, view_width, view_height);
  constexpr int64_t kMaxPixels = kMaxBackBufferBytes / 4;
  // Both sides are below 2^37, so the test divides rather than multiplies.
  if (size.width == 0 || size.height <= kMaxPixels / size.width) {
    if (size.width <= std::numeric_limits<int>::max() &&
        size.height <= std::numeric_limits<int>::max())
      return std::nullopt;
  }
  // Long double holds the product of two numbers below 2^37 closely enough for a MiB count.
  const long double bytes =
      static_cast<long double>(size.width) * static_cast<long double>(size.height) * 4.0L;
  const long double mib = bytes / static_cast<long double>(1 << 20);
  return Format("The map of %" PRIu32 " x %" PRIu32
                " cells needs a picture of %.0Lf MiB, more than the %" PRId64
                " MiB the editor draws",
                stage.map_width, stage.map_height, std::ceil(mib), kMaxBackBufferBytes >> 20);
}

bool RenderMap(const Stage& stage, const DisplayOptions& options, const Selection& selection,
               const Resources& resources, Surface& back_buffer) {
  const int64_t w = stage.map_width;
  const int64_t h = stage.map_height;
  const int64_t map_bottom = h * kCell;
  MapPainter painter(stage, back_buffer);

  // The white background and the cells, each cell drawn whole over its own part of the
  // background, so the background is painted only where there are no cells.
  if (stage.map_cells) {
    if (options.appearance) {
      DrawAppearanceCells(stage, painter);
    } else {
      DrawCollisionCells(stage, resources, painter);
    }
  } else {
    back_buffer.FillRect(0, 0, w * kCell, map_bottom, kWhite);
    painter.Regrid(0, 0, w * kCell, map_bottom);
  }

  if (!options.appearance && options.moving_terrain) {
    DrawMovingCells(stage, resources, painter);
    DrawMovingBlocks(stage, painter);
  }

  const bool unknown_box = options.boxes && DrawBoxes(stage, resources, painter);

  // The grid is complete at this point (see MapPainter).

  if (selection.selection_mode == 1) {
    const int64_t left = int64_t{selection.selected_cell_x} * kCell;
    const int64_t bottom = (h - int64_t{selection.selected_cell_y}) * kCell;
    back_buffer.OutlineRect2(left, bottom - kCell, left + kCell, bottom, kSelectedCellPen);
  }

  if (options.markers) {
    ForEachMarker(stage, [&](int kind, ObjectPoint p) {
      const int64_t x = p.x;
      const int64_t y = map_bottom - int64_t{p.y};
      back_buffer.Ellipse(x - 4, y - 4, x + 4, y + 4, kMarkerFills[static_cast<std::size_t>(kind)],
                          kBlack);
    });
  }

  if (selection.selection_mode == 2 && selection.selected_object_index >= 0) {
    if (const std::optional<ObjectPoint> p =
            ObjectPositionOf(stage, selection.selected_object_kind,
                             static_cast<std::size_t>(selection.selected_object_index))) {
      const int64_t x = p->x;
      const int64_t y = map_bottom - int64_t{p->y};
      back_buffer.OutlineRect2(x - 7, y - 7, x + 7, y + 7, kSelectedObjectPen);
    }
  }
  return unknown_box;
}

}  // namespace quillmere
