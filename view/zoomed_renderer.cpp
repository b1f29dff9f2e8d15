#include "view/zoomed_renderer.h"

#include "document/map_cell.h"
#include "document/object_kinds.h"
#include "view/map_painter.h"
#include "view/map_passes.h"
#include "view/viewport.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace quillmere {

namespace {

constexpr int64_t kCell = kCellPixels;
constexpr Rgb kWhite = kMapWhite;
constexpr Rgb kBlack = kMapBlack;
constexpr Rgb kSelectedCellPen = MakeRgb(255, 0, 0);
constexpr Rgb kSelectedObjectPen = MakeRgb(255, 127, 0);
constexpr Rgb kMovingBlockPen = MakeRgb(255, 0, 255);
// The cell of a box kind without a sprite, which the 16-pixel picture writes as a number.
constexpr Rgb kNumberedBox = kBlack;
// Below 16 pixels a cell the selected cell's outline is at least this many pixels a side, and the
// selected object's outline this many pixels around its dot's middle.
constexpr int64_t kSmallCellOutline = 8;
constexpr int64_t kSmallObjectOutline = 5;
// An object is drawn as a dot while its point lies less than this many pixels above the map's top
// edge, as far as the markers' index holds objects.
constexpr int64_t kDotTopMargin = 6;

constexpr int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
constexpr int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

PictureRect PartOf(const Surface& target) {
  return PictureRect{target.origin_x(), target.origin_y(), target.origin_x() + target.width(),
                     target.origin_y() + target.height()};
}

Rgb* RowAt(Surface& target, int64_t y) {
  return target.pixels().data() +
         static_cast<std::size_t>(y - target.origin_y()) * static_cast<std::size_t>(target.width());
}

// The cells of row r of a grid from column c0 on, as many as the grid holds of the count asked for
// (held), or nullptr when it holds none.
template <typename Cell>
const Cell* GridRow(const Stage& stage, const std::optional<std::vector<Cell>>& cells, int64_t r,
                    int64_t c0, int64_t count, int64_t& held) {
  held = 0;
  if (!cells || count <= 0) return nullptr;
  const uint64_t start =
      uint64_t{stage.map_width} * static_cast<uint64_t>(r) + static_cast<uint64_t>(c0);
  if (start >= cells->size()) return nullptr;
  held =
      static_cast<int64_t>(std::min<uint64_t>(static_cast<uint64_t>(count), cells->size() - start));
  return cells->data() + start;
}

// The overlay colours of the cells [c0, c0 + colours.size()) of row r, white where the overlay's
// grid holds no cell.
void OverlayRow(const Stage& stage, Overlay overlay, int64_t r, int64_t c0,
                std::vector<Rgb>& colours) {
  const auto count = static_cast<int64_t>(colours.size());
  int64_t held = 0;
  if (OverlayGrid(overlay) == Grid::kEpMap) {
    const uint16_t* kinds = GridRow(stage, stage.epmap_cells, r, c0, count, held);
    for (int64_t i = 0; i < held; ++i)
      colours[static_cast<std::size_t>(i)] = OverlayColour(overlay, kinds[i]);
  } else {
    const uint32_t* words = GridRow(stage, stage.map_cells, r, c0, count, held);
    for (int64_t i = 0; i < held; ++i)
      colours[static_cast<std::size_t>(i)] = OverlayColour(overlay, words[i]);
  }
  std::fill(colours.begin() + held, colours.end(), kWhite);
}

// --- 16 pixels a cell ------------------------------------------------------------------------

// The overlay's cells with their grid: each cell in one colour, like the appearance view's
// SubMap2.
void DrawOverlayCells(const Stage& stage, Overlay overlay, MapPainter& painter) {
  const MapPainter::CellRange cells = painter.CellsMeeting(0, 0, 0, 0);
  if (cells.empty()) return;
  const std::size_t stride = static_cast<std::size_t>(painter.target().width());
  std::vector<Rgb> colours(static_cast<std::size_t>(cells.end_column - cells.first_column));
  for (int64_t y = cells.first_row; y < cells.end_row; ++y) {
    const int64_t py = y * kCell;
    OverlayRow(stage, overlay, int64_t{stage.map_height} - 1 - y, cells.first_column, colours);
    if (!BandInside(painter, cells, py)) {
      for (std::size_t i = 0; i < colours.size(); ++i) {
        painter.Solid(colours[i], (cells.first_column + static_cast<int64_t>(i)) * kCell, py);
      }
      continue;
    }
    Rgb* band = painter.At(cells.first_column * kCell, py);
    std::fill_n(band, colours.size() * kCell, kBlack);  // the horizontal grid line
    for (int row = 1; row < kCell; ++row) {
      Rgb* to = band + static_cast<std::size_t>(row) * stride;
      for (const Rgb colour : colours) {
        to[0] = kBlack;  // the vertical grid line
        std::fill_n(to + 1, kCell - 1, colour);
        to += kCell;
      }
    }
  }
}

void DrawSixteen(const ZoomedSource& source, Surface& target) {
  FillGroundBesideMap(source.stage, kBackBufferGround, target);
  if (source.overlay == Overlay::kNone) {
    RenderMapPart(source.stage, source.options, source.selection, source.atlases, source.markers,
                  target);
    return;
  }
  MapPainter painter(source.stage, target);
  if (!source.stage.map_cells) {
    DrawBlankMap(source.stage, painter);
  } else {
    DrawOverlayCells(source.stage, source.overlay, painter);
  }
  DrawSelectedCell(source.stage, source.selection, target);
  if (source.options.markers) DrawMarkers(source.stage, source.markers, target);
  DrawSelectedObject(source.stage, source.selection, target);
}

// --- 32 and 64 pixels a cell: the 16-pixel picture's pixels repeated -------------------------

void DrawRepeated(const ZoomedSource& source, Surface& target) {
  const int64_t f = source.zoom.repeat();
  const PictureRect want = PartOf(target);
  PictureRect part = SixteenPixelPart(want, source.zoom);
  // Whole cells, so that the cells are drawn a row of them at a time.
  part.left = FloorDiv(part.left, kCell) * kCell;
  part.top = FloorDiv(part.top, kCell) * kCell;
  part.right = CeilDiv(part.right, kCell) * kCell;
  part.bottom = CeilDiv(part.bottom, kCell) * kCell;
  // One row of cells at a time, drawn and then spread over the target's rows.
  Surface band(static_cast<int>(part.right - part.left), static_cast<int>(kCell));
  for (int64_t band_top = part.top; band_top < part.bottom; band_top += kCell) {
    band.SetOrigin(part.left, band_top);
    DrawSixteen(source, band);
    const int64_t first = std::max(want.top, band_top * f);
    const int64_t end = std::min(want.bottom, (band_top + kCell) * f);
    const Rgb* last_row = nullptr;
    int64_t last_source = -1;
    for (int64_t ty = first; ty < end; ++ty) {
      Rgb* out = RowAt(target, ty);
      const int64_t sy = FloorDiv(ty, f);
      if (sy == last_source) {
        std::memcpy(out, last_row, static_cast<std::size_t>(target.width()) * sizeof(Rgb));
        continue;
      }
      const Rgb* from = band.pixels().data() + static_cast<std::size_t>(sy - band_top) *
                                                   static_cast<std::size_t>(band.width());
      int64_t tx = want.left;
      for (int64_t sx = FloorDiv(tx, f); tx < want.right; ++sx) {
        const Rgb colour = from[sx - part.left];
        const int64_t stop = std::min((sx + 1) * f, want.right);
        for (; tx < stop; ++tx) *out++ = colour;
      }
      last_row = RowAt(target, ty);
      last_source = sy;
    }
  }
}

// --- Below 16 pixels a cell ----------------------------------------------------------------------

// The small steps' drawing of one part.
class SmallPainter {
 public:
  SmallPainter(const ZoomedSource& source, Surface& target)
      : source_(source),
        stage_(source.stage),
        target_(target),
        part_(PartOf(target)),
        z_(source.zoom.cell_pixels()),
        map_right_(int64_t{stage_.map_width} * z_),
        map_bottom_(int64_t{stage_.map_height} * z_) {}

  void Draw() {
    FillGroundBesideMap();
    Cells();
    if (source_.overlay == Overlay::kNone) {
      if (!source_.options.appearance && source_.options.moving_terrain) {
        MovingCells();
        MovingBlocks();
      }
      if (source_.options.boxes) Boxes();
    }
    if (z_ >= 8) Grid();
    if (const auto outline = ZoomedSelectionOutline(stage_, source_.selection, source_.zoom);
        outline && source_.selection.selection_mode == kCellSelected) {
      target_.OutlineRect2(outline->left, outline->top, outline->right, outline->bottom,
                           kSelectedCellPen);
    }
    if (source_.options.markers) Dots();
    if (const auto outline = ZoomedSelectionOutline(stage_, source_.selection, source_.zoom);
        outline && source_.selection.selection_mode == kObjectSelected) {
      target_.OutlineRect2(outline->left, outline->top, outline->right, outline->bottom,
                           kSelectedObjectPen);
    }
  }

 private:
  // The cell square (c, screen row y) in one colour.
  void FillCell(int64_t c, int64_t y, Rgb colour) {
    target_.FillRect(c * z_, y * z_, (c + 1) * z_, (y + 1) * z_, colour);
  }

  void FillGroundBesideMap() {
    const PictureRect& p = part_;
    target_.FillRect(p.left, p.top, p.right, std::min<int64_t>(p.bottom, 0), kBackBufferGround);
    target_.FillRect(p.left, std::max(p.top, map_bottom_), p.right, p.bottom, kBackBufferGround);
    const int64_t top = std::max<int64_t>(p.top, 0);
    const int64_t bottom = std::min(p.bottom, map_bottom_);
    target_.FillRect(p.left, top, std::min<int64_t>(p.right, 0), bottom, kBackBufferGround);
    target_.FillRect(std::max(p.left, map_right_), top, p.right, bottom, kBackBufferGround);
  }

  // The colours of the cells [c0, c0 + colours.size()) of row r.
  void RowColours(int64_t r, int64_t c0, std::vector<Rgb>& colours) const {
    const auto count = static_cast<int64_t>(colours.size());
    if (!stage_.map_cells) {
      std::fill(colours.begin(), colours.end(), kWhite);
      return;
    }
    if (source_.overlay != Overlay::kNone) {
      OverlayRow(stage_, source_.overlay, r, c0, colours);
      return;
    }
    int64_t held = 0;
    if (!source_.options.appearance) {
      const uint32_t* words = GridRow(stage_, stage_.map_cells, r, c0, count, held);
      for (int64_t i = 0; i < held; ++i) {
        colours[static_cast<std::size_t>(i)] = source_.means.CollisionCell(words[i]);
      }
      std::fill(colours.begin() + held, colours.end(), kWhite);
      return;
    }
    std::array<const uint32_t*, 3> layers{};
    std::array<int64_t, 3> layer_held{};
    for (std::size_t k = 0; k < 3; ++k) {
      layers[k] = GridRow(stage_, stage_.submaps[k].cells, r, c0, count, layer_held[k]);
    }
    for (int64_t i = 0; i < count; ++i) {
      auto word = [&](std::size_t k) {
        return i < layer_held[k] ? layers[k][i] : kEmptyAppearance;
      };
      colours[static_cast<std::size_t>(i)] = AppearanceCellColour(word(0), word(1), word(2));
    }
  }

  void Cells() {
    const int64_t c0 = std::max<int64_t>(0, FloorDiv(part_.left, z_));
    const int64_t c1 = std::min<int64_t>(stage_.map_width, CeilDiv(part_.right, z_));
    const int64_t y0 = std::max<int64_t>(0, FloorDiv(part_.top, z_));
    const int64_t y1 = std::min<int64_t>(stage_.map_height, CeilDiv(part_.bottom, z_));
    if (c0 >= c1 || y0 >= y1) return;
    std::vector<Rgb> colours(static_cast<std::size_t>(c1 - c0));
    const int64_t left = std::max(part_.left, c0 * z_);
    const int64_t right = std::min(part_.right, c1 * z_);
    const auto width = static_cast<std::size_t>(right - left);
    for (int64_t y = y0; y < y1; ++y) {
      RowColours(int64_t{stage_.map_height} - 1 - y, c0, colours);
      const int64_t top = std::max(part_.top, y * z_);
      const int64_t bottom = std::min(part_.bottom, (y + 1) * z_);
      Rgb* first = RowAt(target_, top) + (left - part_.left);
      if (z_ == 1) {
        std::memcpy(first, colours.data() + (left - c0), width * sizeof(Rgb));
      } else {
        Rgb* out = first;
        int64_t x = left;
        for (int64_t c = FloorDiv(left, z_); x < right; ++c) {
          const Rgb colour = colours[static_cast<std::size_t>(c - c0)];
          const int64_t stop = std::min((c + 1) * z_, right);
          for (; x < stop; ++x) *out++ = colour;
        }
      }
      for (int64_t ty = top + 1; ty < bottom; ++ty) {
        std::memcpy(RowAt(target_, ty) + (left - part_.left), first, width * sizeof(Rgb));
      }
    }
  }

  // Whether the square of cells [c0, c1) x [y0, y1) (screen rows, any size) misses the target.
  bool Misses(int64_t c0, int64_t y0, int64_t c1, int64_t y1) const {
    return c1 * z_ <= part_.left || c0 * z_ >= part_.right || y1 * z_ <= part_.top ||
           y0 * z_ >= part_.bottom;
  }

  void MovingCells() {
    const int64_t h = stage_.map_height;
    constexpr int64_t kEntrySpan = 256;
    for (std::size_t b = 0; b < stage_.bank_data.size(); ++b) {
      const auto& data = stage_.bank_data[b];
      if (!data || stage_.banks[b].count == 0) continue;
      const int64_t bank_x = stage_.banks[b].x;
      const int64_t bank_y = stage_.banks[b].y;
      if (Misses(bank_x, h - bank_y - kEntrySpan, bank_x + kEntrySpan, h - bank_y)) continue;
      for (const BankEntry& entry : *data) {
        FillCell(bank_x + entry[0], h - 1 - (bank_y + entry[1]),
                 source_.means.MovingCell(entry[2]));
      }
    }
  }

  void MovingBlocks() {
    const int64_t h = stage_.map_height;
    for (std::size_t b = 0; b < stage_.bank_data.size(); ++b) {
      if (!stage_.bank_data[b]) continue;
      const BankHeader& bank = stage_.banks[b];
      const int64_t left = int64_t{bank.x} * z_;
      const int64_t top = (h - bank.y - bank.height) * z_;
      const int64_t right = (int64_t{bank.x} + bank.width) * z_;
      const int64_t bottom = (h - bank.y) * z_;
      if (left >= right || top >= bottom) continue;
      // A 1-pixel line inside the rectangle.
      target_.FillRect(left, top, right, top + 1, kMovingBlockPen);
      target_.FillRect(left, bottom - 1, right, bottom, kMovingBlockPen);
      target_.FillRect(left, top, left + 1, bottom, kMovingBlockPen);
      target_.FillRect(right - 1, top, right, bottom, kMovingBlockPen);
    }
  }

  void Boxes() {
    if (!stage_.epmap_cells) return;
    const int64_t h = stage_.map_height;
    // A sprite reaches up to three cells to the right of and above its cell, and one below it.
    const int64_t c0 = std::max<int64_t>(0, FloorDiv(part_.left, z_) - 3);
    const int64_t c1 = std::min<int64_t>(stage_.map_width, CeilDiv(part_.right, z_));
    const int64_t y0 = std::max<int64_t>(0, FloorDiv(part_.top, z_) - 1);
    const int64_t y1 = std::min<int64_t>(h, CeilDiv(part_.bottom, z_) + 3);
    if (c0 >= c1 || y0 >= y1) return;
    struct Box {
      int64_t c, y;
      uint32_t kind;
    };
    // Drawn column by column, each column from the top, as the 16-pixel picture draws them.
    std::vector<Box> found;
    std::vector<std::size_t> per_column(static_cast<std::size_t>(c1 - c0) + 1, 0);
    for (int64_t y = y0; y < y1; ++y) {
      int64_t held = 0;
      const uint16_t* kinds = GridRow(stage_, stage_.epmap_cells, h - 1 - y, c0, c1 - c0, held);
      for (int64_t i = 0; i < held; ++i) {
        if (kinds[i] == kNoBox) continue;
        found.push_back({c0 + i, y, kinds[i]});
        ++per_column[static_cast<std::size_t>(i) + 1];
      }
    }
    for (std::size_t c = 1; c < per_column.size(); ++c) per_column[c] += per_column[c - 1];
    std::vector<Box> boxes(found.size());
    for (const Box& box : found) boxes[per_column[static_cast<std::size_t>(box.c - c0)]++] = box;
    for (const Box& box : boxes) {
      const std::optional<BoxSprite> sprite = LookupBoxSprite(box.kind);
      if (!sprite) {
        FillCell(box.c, box.y, kNumberedBox);
        continue;
      }
      const int64_t top = box.y + 1 + sprite->drop - sprite->height;
      for (int j = 0; j < sprite->height; ++j) {
        for (int i = 0; i < sprite->width; ++i) {
          FillCell(box.c + i, top + j, source_.means.BoxTile(sprite->column + i, sprite->row + j));
        }
      }
    }
  }

  // Lines along the top and the left of every cell, none along the map's right and bottom edges.
  void Grid() {
    const int64_t left = std::max<int64_t>(part_.left, 0);
    const int64_t right = std::min(part_.right, map_right_);
    const int64_t top = std::max<int64_t>(part_.top, 0);
    const int64_t bottom = std::min(part_.bottom, map_bottom_);
    if (left >= right || top >= bottom) return;
    const int64_t first_line = CeilDiv(left, z_) * z_;
    for (int64_t y = top; y < bottom; ++y) {
      Rgb* row = RowAt(target_, y) - part_.left;
      if (y % z_ == 0) {
        std::fill(row + left, row + right, kBlack);
        continue;
      }
      for (int64_t x = first_line; x < right; x += z_) row[x] = kBlack;
    }
  }

  void Dots() {
    const int64_t half = DotHalfWidth(source_.zoom);
    const int64_t top_limit = int64_t{stage_.map_height} * kCell + kDotTopMargin;
    std::array<std::vector<std::size_t>, kObjectKindCount> near;
    const bool indexed = source_.markers != nullptr;
    if (indexed) {
      const PictureRect zone = SixteenPixelPart(
          {part_.left - half, part_.top - half, part_.right + half, part_.bottom + half},
          source_.zoom);
      std::vector<MarkerKey> keys;
      source_.markers->FindAnyOrder(zone.left, zone.top, zone.right, zone.bottom, keys);
      for (const MarkerKey key : keys) {
        near[static_cast<std::size_t>(MarkerKind(key))].push_back(MarkerIndexOf(key));
      }
    }
    // Dots of one kind are alike, so within a kind the order does not matter; the kinds are drawn
    // in list order, later kinds over earlier ones.
    ForEachObjectKind([&](auto kind) {
      const auto& records = kind.ArrayOf(stage_);
      if (!records) return;
      const Rgb colour = FactsOf(kind.tab).marker_colour;
      auto draw = [&](const auto& record) {
        if (int64_t{record.y} >= top_limit) return;
        const PicturePoint p =
            ZoomedObjectPoint(record.x, record.y, stage_.map_height, source_.zoom);
        target_.FillRect(p.x - half, p.y - half, p.x + half + 1, p.y + half + 1, colour);
      };
      if (!indexed) {
        for (const auto& record : *records) draw(record);
        return;
      }
      const std::vector<std::size_t>& indexes = near[static_cast<std::size_t>(kind.tab)];
      // The records lie far apart in memory; asking for them ahead hides the wait for each.
      constexpr std::size_t kAhead = 16;
      for (std::size_t i = 0; i < indexes.size(); ++i) {
        if (i + kAhead < indexes.size() && indexes[i + kAhead] < records->size()) {
          __builtin_prefetch(records->data() + indexes[i + kAhead]);
        }
        if (indexes[i] < records->size()) draw((*records)[indexes[i]]);
      }
    });
  }

  const ZoomedSource& source_;
  const Stage& stage_;
  Surface& target_;
  PictureRect part_;
  int64_t z_;
  int64_t map_right_;
  int64_t map_bottom_;
};

// The outlines below 16 pixels a cell.
PictureRect SmallCellOutline(const Stage& stage, const Selection& selection, int64_t z) {
  const int64_t left = int64_t{selection.selected_cell_x} * z;
  const int64_t top = (int64_t{stage.map_height} - 1 - int64_t{selection.selected_cell_y}) * z;
  if (z >= kSmallCellOutline) return PictureRect{left, top, left + z, top + z};
  const int64_t grow = (kSmallCellOutline - z) / 2;
  return PictureRect{left - grow, top - grow, left - grow + kSmallCellOutline,
                     top - grow + kSmallCellOutline};
}

}  // namespace

int DotHalfWidth(ZoomStep zoom) { return zoom.cell_pixels() >= 8 ? 2 : 1; }

int DotPickRadius(ZoomStep zoom) { return DotHalfWidth(zoom) + 1; }

void DrawZoomedPart(const ZoomedSource& source, Surface& target) {
  if (target.width() == 0 || target.height() == 0) return;
  if (source.zoom.DrawsAtSixteen()) {
    DrawSixteen(source, target);
  } else if (source.zoom.Repeats()) {
    DrawRepeated(source, target);
  } else {
    SmallPainter(source, target).Draw();
  }
}

BufferSize MarkerPictureSize(BufferSize zoomed, ZoomStep zoom) {
  if (zoom.Small()) {
    const int64_t span = kCell / zoom.cell_pixels();
    return {(zoomed.width + kSmallStepReach) * span, (zoomed.height + kSmallStepReach) * span};
  }
  const int64_t f = zoom.repeat();
  return {CeilDiv(zoomed.width, f), CeilDiv(zoomed.height, f)};
}

std::optional<PictureRect> ZoomedSelectionOutline(const Stage& stage, const Selection& selection,
                                                  ZoomStep zoom) {
  if (!zoom.Small()) {
    const std::optional<PictureRect> outline = SelectionOutline(stage, selection);
    if (!outline) return std::nullopt;
    return ZoomedReach(*outline, zoom);
  }
  if (selection.selection_mode == kCellSelected) {
    return SmallCellOutline(stage, selection, zoom.cell_pixels());
  }
  if (selection.selection_mode != kObjectSelected || selection.selected_object_index < 0) {
    return std::nullopt;
  }
  const std::optional<ObjectPoint> p =
      ObjectPositionOf(stage, selection.selected_object_kind,
                       static_cast<std::size_t>(selection.selected_object_index));
  if (!p) return std::nullopt;
  const PicturePoint at = ZoomedObjectPoint(p->x, p->y, stage.map_height, zoom);
  return PictureRect{at.x - kSmallObjectOutline, at.y - kSmallObjectOutline,
                     at.x + kSmallObjectOutline, at.y + kSmallObjectOutline};
}

Selection PickAtZoomedPoint(const Stage& stage, int64_t px, int64_t py, ZoomStep zoom,
                            const MarkerIndex* markers) {
  if (!zoom.Small()) {
    const MapPoint point = ZoomedPictureToMapPoint(px, py, stage.map_height, zoom);
    return PickAtMapPoint(stage, point.x, point.y, markers);
  }
  // Far-away points are pulled in, so the arithmetic below cannot overflow; no dot is near them.
  constexpr int64_t kBound = int64_t{1} << 40;
  px = std::clamp(px, -kBound, kBound);
  py = std::clamp(py, -kBound, kBound);
  const int64_t radius = DotPickRadius(zoom);
  const int64_t top_limit = int64_t{stage.map_height} * kCell + kDotTopMargin;
  auto hits = [&](uint32_t x, uint32_t y) {
    if (int64_t{y} >= top_limit) return false;
    const PicturePoint p = ZoomedObjectPoint(x, y, stage.map_height, zoom);
    const int64_t dx = p.x - px, dy = p.y - py;
    if (dx < -radius || dx > radius || dy < -radius || dy > radius) return false;
    return dx * dx + dy * dy <= radius * radius;
  };
  std::vector<MarkerKey> near;
  if (markers != nullptr) {
    const PictureRect zone =
        SixteenPixelPart({px - radius, py - radius, px + radius + 1, py + radius + 1}, zoom);
    markers->Find(zone.left, zone.top, zone.right, zone.bottom, near);
  }
  constexpr std::array<ObjectTab, kObjectKindCount> kPickOrder = {kTabBoss, kTabSpcobj, kTabFoe,
                                                                  kTabEventPoint, kTabSupply};
  Selection selection;
  for (const ObjectTab kind : kPickOrder) {
    std::optional<std::size_t> hit;
    if (markers == nullptr) {
      hit = VisitObjectKind(kind, std::optional<std::size_t>(),
                            [&](auto k) -> std::optional<std::size_t> {
                              const auto& records = k.ArrayOf(stage);
                              if (!records) return std::nullopt;
                              for (std::size_t i = 0; i < records->size(); ++i) {
                                if (hits((*records)[i].x, (*records)[i].y)) return i;
                              }
                              return std::nullopt;
                            });
    } else {
      // Sorted by kind and index, so the first hit of the kind is its lowest index.
      for (const MarkerKey key : near) {
        if (MarkerKind(key) != kind) continue;
        const std::optional<ObjectPoint> p = ObjectPositionOf(stage, kind, MarkerIndexOf(key));
        if (p && hits(p->x, p->y)) {
          hit = MarkerIndexOf(key);
          break;
        }
      }
    }
    if (!hit) continue;
    selection.selection_mode = kObjectSelected;
    selection.selected_object_kind = kind;
    selection.selected_object_index = static_cast<int>(*hit);
    return selection;
  }
  if (const auto cell = ZoomedCellAt(px, py, stage.map_width, stage.map_height, zoom)) {
    selection.selection_mode = kCellSelected;
    selection.selected_cell_x = cell->column;
    selection.selected_cell_y = cell->row;
  }
  return selection;
}

}  // namespace quillmere
