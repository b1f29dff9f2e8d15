// Drawing the whole stage map into the back buffer.
#include "view/map_renderer.h"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <span>

#include "resources/resources.h"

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

// Draws 16 x 16 tiles of an atlas into the back buffer: a row copy per pixel row where the tile
// lies wholly inside the buffer, the clipped general copy elsewhere.
class TileWriter {
 public:
  TileWriter(const Surface& atlas, Surface& target) : atlas_(atlas), target_(target) {}

  void Copy(AtlasTile tile, int64_t dx, int64_t dy) {
    const int64_t sx = int64_t{tile.column} * kCell;
    const int64_t sy = int64_t{tile.row} * kCell;
    if (dx >= 0 && dy >= 0 && dx + kCell <= target_.width() && dy + kCell <= target_.height() &&
        sx + kCell <= atlas_.width() && sy + kCell <= atlas_.height()) {
      const Rgb* from = atlas_.pixels().data() + static_cast<std::size_t>(sy) * atlas_.width() +
                        static_cast<std::size_t>(sx);
      Rgb* to = target_.pixels().data() + static_cast<std::size_t>(dy) * target_.width() +
                static_cast<std::size_t>(dx);
      for (int row = 0; row < kCell; ++row) {
        std::memcpy(to, from, kCell * sizeof(Rgb));
        from += atlas_.width();
        to += target_.width();
      }
      return;
    }
    target_.CopyRect(atlas_, sx, sy, kCell, kCell, dx, dy);
  }

 private:
  const Surface& atlas_;
  Surface& target_;
};

// The 2 x 2 dots of one byte of flag bits along a strip of a cell, bit n at x = left + 2n + 1.
void PaintFlagDots(Surface& target, uint32_t bits, int64_t left, int64_t top) {
  for (int n = 0; n < 8; ++n) {
    if (!(bits & (1u << n))) continue;
    const int64_t x = left + 2 * n + 1;
    target.FillRect(x, top, x + 2, top + 2, kFlagDotColours[static_cast<std::size_t>(n)]);
  }
}

void DrawCollisionCells(const Stage& stage, const Resources& resources, Surface& target) {
  const int64_t w = stage.map_width;
  const int64_t h = stage.map_height;
  TileWriter tiles(resources.shape_atlas, target);
  // Cells overlap only where bit 7's dot reaches into the right-hand neighbour of the same row,
  // which is drawn after it; going row by row gives the pixels of the column-by-column order, and
  // keeps the writes close together in memory.
  for (int64_t y = 0; y < h; ++y) {
    const uint32_t r = static_cast<uint32_t>(h - 1 - y);
    const int64_t py = y * kCell;
    for (int64_t c = 0; c < w; ++c) {
      const std::optional<uint32_t> cell = ReadCell(stage, Grid::kMap, static_cast<uint32_t>(c), r);
      if (!cell) continue;
      const int64_t px = c * kCell;
      tiles.Copy(ShapeAtlasTile(*cell), px, py);
      if (*cell & 0xFFu) PaintFlagDots(target, *cell & 0xFFu, px, py + 14);
      if (*cell & 0xFF00u) PaintFlagDots(target, (*cell >> 8) & 0xFFu, px, py + 2);
    }
  }
}

void DrawAppearanceCells(const Stage& stage, Surface& target) {
  const int64_t w = stage.map_width;
  const int64_t h = stage.map_height;
  // SubMap2 (background) fills the whole cell, SubMap1 pixels 3 to 12, SubMap0 pixels 6 to 9.
  struct Layer {
    Grid grid;
    int inset;
  };
  constexpr std::array<Layer, 3> kLayers = {
      {{Grid::kSubMap2, 0}, {Grid::kSubMap1, 3}, {Grid::kSubMap0, 6}}};
  for (int64_t y = 0; y < h; ++y) {
    const uint32_t r = static_cast<uint32_t>(h - 1 - y);
    const int64_t py = y * kCell;
    for (int64_t c = 0; c < w; ++c) {
      const int64_t px = c * kCell;
      for (const Layer& layer : kLayers) {
        const std::optional<uint32_t> v = ReadCell(stage, layer.grid, static_cast<uint32_t>(c), r);
        if (!v || *v == kEmptyAppearance) continue;
        target.FillRect(px + layer.inset, py + layer.inset, px + kCell - layer.inset,
                        py + kCell - layer.inset, AppearanceColour(*v));
      }
    }
  }
}

void DrawMovingCells(const Stage& stage, const Resources& resources, Surface& target) {
  const int64_t h = stage.map_height;
  TileWriter tiles(resources.shape_atlas, target);
  for (std::size_t b = 0; b < stage.bank_data.size(); ++b) {
    const auto& data = stage.bank_data[b];
    if (!data || stage.banks[b].count == 0) continue;
    for (const BankEntry& entry : *data) {
      const int64_t c = int64_t{stage.banks[b].x} + entry[0];
      const int64_t r = int64_t{stage.banks[b].y} + entry[1];
      const int64_t px = c * kCell;
      const int64_t py = (h - 1 - r) * kCell;
      tiles.Copy(ShapeAtlasTile(uint32_t{entry[2]} << 24), px, py);
      PaintFlagDots(target, entry[3], px, py + 2);
      target.OutlineRect2(px, py, px + kCell, py + kCell, kMovingCellPen);
    }
  }
}

void DrawMovingBlocks(const Stage& stage, Surface& target) {
  const int64_t h = stage.map_height;
  for (std::size_t b = 0; b < stage.bank_data.size(); ++b) {
    if (!stage.bank_data[b]) continue;
    const BankHeader& bank = stage.banks[b];
    target.OutlineRect2(int64_t{bank.x} * kCell, (h - bank.y - bank.height) * kCell,
                        (int64_t{bank.x} + bank.width) * kCell, (h - bank.y) * kCell,
                        kMovingBlockPen);
  }
}

// Returns true when a kind without a sprite was drawn as its text.
bool DrawBoxes(const Stage& stage, const Resources& resources, Surface& target) {
  if (!stage.epmap_cells) return false;
  const int64_t w = stage.map_width;
  const int64_t h = stage.map_height;
  bool unknown_kind = false;
  // Sprites overlap across rows and columns, so the column-by-column order is kept here.
  for (int64_t c = 0; c < w; ++c) {
    for (int64_t y = 0; y < h; ++y) {
      const uint32_t r = static_cast<uint32_t>(h - 1 - y);
      const std::optional<uint32_t> k = ReadCell(stage, Grid::kEpMap, static_cast<uint32_t>(c), r);
      if (!k || *k == kNoBox) continue;
      if (const std::optional<BoxSprite> sprite = LookupBoxSprite(*k)) {
        target.CopyRect(resources.box_atlas, int64_t{sprite->column} * kCell,
                        int64_t{sprite->row} * kCell, int64_t{sprite->width} * kCell,
                        int64_t{sprite->height} * kCell, c * kCell,
                        (y + 1 + sprite->drop - sprite->height) * kCell);
      } else {
        char text[16];
        std::snprintf(text, sizeof text, "%02" PRIX32, *k);
        target.HexText(c * kCell, y * kCell, text, kBlack);
        unknown_kind = true;
      }
    }
  }
  return unknown_kind;
}

// Vertical lines at x = 16 i and horizontal ones at y = 16 j, none along the right and bottom
// edges.
void DrawGrid(const Stage& stage, Surface& target) {
  const int64_t right = std::min<int64_t>(int64_t{stage.map_width} * kCell, target.width());
  const int64_t bottom = std::min<int64_t>(int64_t{stage.map_height} * kCell, target.height());
  if (right <= 0 || bottom <= 0) return;
  Rgb* pixels = target.pixels().data();
  const std::size_t stride = static_cast<std::size_t>(target.width());
  // Row by row rather than line by line: the same pixels, written in memory order.
  for (int64_t y = 0; y < bottom; ++y) {
    Rgb* row = pixels + static_cast<std::size_t>(y) * stride;
    if (y % kCell == 0) {
      std::fill(row, row + right, kBlack);
      continue;
    }
    for (int64_t x = 0; x < right; x += kCell) row[x] = kBlack;
  }
}

struct MarkerPoint {
  uint32_t x;
  uint32_t y;
};

template <typename Record>
std::span<const Record> RecordsOf(const std::optional<std::vector<Record>>& array) {
  if (!array) return {};
  return *array;
}

template <typename Fn>
void ForEachMarker(const Stage& stage, Fn&& fn) {
  for (const FoeRecord& r : RecordsOf(stage.foes)) fn(kTabFoe, MarkerPoint{r.x, r.y});
  for (const EventPointRecord& r : RecordsOf(stage.eps)) fn(kTabEventPoint, MarkerPoint{r.x, r.y});
  for (const SupplyRecord& r : RecordsOf(stage.supplies)) fn(kTabSupply, MarkerPoint{r.x, r.y});
  for (const BossRecord& r : RecordsOf(stage.bosses)) fn(kTabBoss, MarkerPoint{r.x, r.y});
  for (const SpcobjRecord& r : RecordsOf(stage.spcobjs)) fn(kTabSpcobj, MarkerPoint{r.x, r.y});
}

template <typename Record>
std::optional<MarkerPoint> PointAt(const std::optional<std::vector<Record>>& array, int index) {
  if (!array || index < 0 || static_cast<std::size_t>(index) >= array->size()) return std::nullopt;
  const Record& r = (*array)[static_cast<std::size_t>(index)];
  return MarkerPoint{r.x, r.y};
}

std::optional<MarkerPoint> SelectedObjectPoint(const Stage& stage, const Selection& selection) {
  const int index = selection.selected_object_index;
  switch (selection.selected_object_kind) {
    case kTabFoe:
      return PointAt(stage.foes, index);
    case kTabEventPoint:
      return PointAt(stage.eps, index);
    case kTabSupply:
      return PointAt(stage.supplies, index);
    case kTabBoss:
      return PointAt(stage.bosses, index);
    case kTabSpcobj:
      return PointAt(stage.spcobjs, index);
    default:
      return std::nullopt;
  }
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
  char text[256];
  std::snprintf(text, sizeof text,
                "The map of %" PRIu32 " x %" PRIu32
                " cells needs a picture of %.0Lf MiB, more than the %" PRId64
                " MiB the editor draws",
                stage.map_width, stage.map_height, std::ceil(mib), kMaxBackBufferBytes >> 20);
  return std::string(text);
}

bool RenderMap(const Stage& stage, const DisplayOptions& options, const Selection& selection,
               const Resources& resources, Surface& back_buffer) {
  const int64_t w = stage.map_width;
  const int64_t h = stage.map_height;
  const int64_t map_bottom = h * kCell;

  back_buffer.FillRect(0, 0, w * kCell, map_bottom, kWhite);

  if (stage.map_cells) {
    if (options.appearance) {
      DrawAppearanceCells(stage, back_buffer);
    } else {
      DrawCollisionCells(stage, resources, back_buffer);
    }
  }

  if (!options.appearance && options.moving_terrain) {
    DrawMovingCells(stage, resources, back_buffer);
    DrawMovingBlocks(stage, back_buffer);
  }

  const bool unknown_box = options.boxes && DrawBoxes(stage, resources, back_buffer);

  DrawGrid(stage, back_buffer);

  if (selection.selection_mode == 1) {
    const int64_t left = int64_t{selection.selected_cell_x} * kCell;
    const int64_t bottom = (h - int64_t{selection.selected_cell_y}) * kCell;
    back_buffer.OutlineRect2(left, bottom - kCell, left + kCell, bottom, kSelectedCellPen);
  }

  if (options.markers) {
    ForEachMarker(stage, [&](int kind, MarkerPoint p) {
      const int64_t x = p.x;
      const int64_t y = map_bottom - int64_t{p.y};
      back_buffer.Ellipse(x - 4, y - 4, x + 4, y + 4, kMarkerFills[static_cast<std::size_t>(kind)],
                          kBlack);
    });
  }

  if (selection.selection_mode == 2) {
    if (const std::optional<MarkerPoint> p = SelectedObjectPoint(stage, selection)) {
      const int64_t x = p->x;
      const int64_t y = map_bottom - int64_t{p->y};
      back_buffer.OutlineRect2(x - 7, y - 7, x + 7, y + 7, kSelectedObjectPen);
    }
  }
  return unknown_box;
}

}  // namespace quillmere
