#include "view/zoomed_renderer.h"

#include "document/map_cell.h"
#include "document/object_kinds.h"
#include "view/map_painter.h"
#include "view/map_passes.h"
#include "view/viewport.h"

#include <algorithm>
#include <array>
#include <bit>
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

// Asks for the cells [c0, c0 + count) of row r of a grid ahead of their use: the rows of a wide map
// lie far apart, and a row of a part is too short for the processor to see it coming.
template <typename Cell>
void PrefetchGridRow(const Stage& stage, const std::optional<std::vector<Cell>>& cells, int64_t r,
                     int64_t c0, int64_t count) {
  if (r < 0) return;
  int64_t held = 0;
  const Cell* row = GridRow(stage, cells, r, c0, count, held);
  const char* bytes = reinterpret_cast<const char*>(row);
  for (int64_t at = 0; at < held * static_cast<int64_t>(sizeof(Cell)); at += 64) {
    __builtin_prefetch(bytes + at);
  }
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
    const CellBand band = BandOf(painter, cells, py);
    for (int64_t c = cells.first_column; c < cells.end_column; ++c) {
      if (c < band.first || c >= band.end) {
        painter.Solid(colours[static_cast<std::size_t>(c - cells.first_column)], c * kCell, py);
      }
    }
    if (band.empty()) continue;
    const auto count = static_cast<std::size_t>(band.end - band.first);
    const Rgb* band_colours = colours.data() + (band.first - cells.first_column);
    Rgb* row0 = painter.At(band.first * kCell, py);
    std::fill_n(row0, count * kCell, kBlack);  // the horizontal grid line
    for (int row = 1; row < kCell; ++row) {
      Rgb* to = row0 + static_cast<std::size_t>(row) * stride;
      for (std::size_t i = 0; i < count; ++i) {
        to[0] = kBlack;  // the vertical grid line
        std::fill_n(to + 1, kCell - 1, band_colours[i]);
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

// Writes count cells of Z pixels each in their colours, from out on.
template <int Z>
void SpreadCells(const Rgb* colours, int64_t count, Rgb* out) {
  for (int64_t i = 0; i < count; ++i, out += Z) {
    for (int k = 0; k < Z; ++k) out[k] = colours[i];
  }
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
  // A few rows of cells at a time, drawn and then spread over the target's rows.
  constexpr int64_t kBandRows = 4 * kCell;
  Surface band(static_cast<int>(part.right - part.left),
               static_cast<int>(std::min(kBandRows, part.bottom - part.top)));
  for (int64_t band_top = part.top; band_top < part.bottom; band_top += kBandRows) {
    if (band_top + band.height() > part.bottom) {
      band = Surface(band.width(), static_cast<int>(part.bottom - band_top));
    }
    band.SetOrigin(part.left, band_top);
    DrawSixteen(source, band);
    const int64_t first = std::max(want.top, band_top * f);
    const int64_t end = std::min(want.bottom, (band_top + band.height()) * f);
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
      // A source pixel cut by the left side, the whole ones, and one cut by the right side.
      int64_t tx = want.left;
      int64_t sx = FloorDiv(tx, f);
      if (tx % f != 0) {
        const int64_t stop = std::min((sx + 1) * f, want.right);
        for (; tx < stop; ++tx) *out++ = from[sx - part.left];
        ++sx;
      }
      const int64_t whole = (want.right - tx) / f;
      if (f == 2) {
        SpreadCells<2>(from + (sx - part.left), whole, out);
      } else {
        SpreadCells<4>(from + (sx - part.left), whole, out);
      }
      out += whole * f;
      tx += whole * f;
      sx += whole;
      for (; tx < want.right; ++tx) *out++ = from[sx - part.left];
      last_row = RowAt(target, ty);
      last_source = sy;
    }
  }
}

// --- Below 16 pixels a cell ----------------------------------------------------------------------

// What the small steps' drawing gathers, kept from one band to the next.
struct SmallScratch {
  std::vector<Rgb> colours;
  std::vector<const uint16_t*> box_rows;
  std::vector<uint64_t> box_masks;
  std::vector<PlacedMarker> markers;
};

// The small steps' drawing of one part.
class SmallPainter {
 public:
  // Draws the part clip of target (inside it), writing no pixel outside clip.
  SmallPainter(const ZoomedSource& source, Surface& target, const PictureRect& clip,
               SmallScratch& scratch)
      : source_(source),
        scratch_(scratch),
        stage_(source.stage),
        target_(target),
        part_(clip),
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
      Outline2(outline->left, outline->top, outline->right, outline->bottom, kSelectedCellPen);
    }
    if (source_.options.markers) Dots();
    if (const auto outline = ZoomedSelectionOutline(stage_, source_.selection, source_.zoom);
        outline && source_.selection.selection_mode == kObjectSelected) {
      Outline2(outline->left, outline->top, outline->right, outline->bottom, kSelectedObjectPen);
    }
  }

 private:
  // Surface::FillRect and Surface::OutlineRect2, clipped to the part.
  void Fill(int64_t left, int64_t top, int64_t right, int64_t bottom, Rgb colour) {
    target_.FillRect(std::max(left, part_.left), std::max(top, part_.top),
                     std::min(right, part_.right), std::min(bottom, part_.bottom), colour);
  }
  void Outline2(int64_t left, int64_t top, int64_t right, int64_t bottom, Rgb colour) {
    if (left >= right || top >= bottom) return;
    const int64_t inner_top = std::min(top + 2, bottom);
    const int64_t inner_bottom = std::max(bottom - 2, inner_top);
    Fill(left, top, right, inner_top, colour);
    Fill(left, inner_bottom, right, bottom, colour);
    Fill(left, inner_top, std::min(left + 2, right), inner_bottom, colour);
    Fill(std::max(right - 2, left), inner_top, right, inner_bottom, colour);
  }

  // The cell square (c, screen row y) in one colour.
  void FillCell(int64_t c, int64_t y, Rgb colour) { Square(c * z_, y * z_, z_, colour); }

  // The square of size pixels at (x, y): written straight where it lies inside the part, as most
  // cells and dots do, else clipped.
  void Square(int64_t x, int64_t y, int64_t size, Rgb colour) {
    if (x < part_.left || y < part_.top || x + size > part_.right || y + size > part_.bottom) {
      Fill(x, y, x + size, y + size, colour);
      return;
    }
    Rgb* row = RowAt(target_, y) + (x - target_.origin_x());
    const auto stride = static_cast<std::size_t>(target_.width());
    for (int64_t j = 0; j < size; ++j, row += stride) {
      for (int64_t i = 0; i < size; ++i) row[i] = colour;
    }
  }

  void FillGroundBesideMap() {
    const PictureRect& p = part_;
    Fill(p.left, p.top, p.right, std::min<int64_t>(p.bottom, 0), kBackBufferGround);
    Fill(p.left, std::max(p.top, map_bottom_), p.right, p.bottom, kBackBufferGround);
    const int64_t top = std::max<int64_t>(p.top, 0);
    const int64_t bottom = std::min(p.bottom, map_bottom_);
    Fill(p.left, top, std::min<int64_t>(p.right, 0), bottom, kBackBufferGround);
    Fill(std::max(p.left, map_right_), top, p.right, bottom, kBackBufferGround);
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

  // Asks ahead for the cells of row r that RowColours reads.
  void PrefetchRow(int64_t r, int64_t c0, int64_t count) const {
    if (!stage_.map_cells) return;
    if (source_.overlay != Overlay::kNone) {
      if (OverlayGrid(source_.overlay) == Grid::kEpMap) {
        PrefetchGridRow(stage_, stage_.epmap_cells, r, c0, count);
      } else {
        PrefetchGridRow(stage_, stage_.map_cells, r, c0, count);
      }
    } else if (!source_.options.appearance) {
      PrefetchGridRow(stage_, stage_.map_cells, r, c0, count);
    } else {
      for (const SubMap& submap : stage_.submaps)
        PrefetchGridRow(stage_, submap.cells, r, c0, count);
    }
  }

  void Cells() {
    const int64_t c0 = std::max<int64_t>(0, FloorDiv(part_.left, z_));
    const int64_t c1 = std::min<int64_t>(stage_.map_width, CeilDiv(part_.right, z_));
    const int64_t y0 = std::max<int64_t>(0, FloorDiv(part_.top, z_));
    const int64_t y1 = std::min<int64_t>(stage_.map_height, CeilDiv(part_.bottom, z_));
    if (c0 >= c1 || y0 >= y1) return;
    std::vector<Rgb>& colours = scratch_.colours;
    colours.resize(static_cast<std::size_t>(c1 - c0));
    const int64_t left = std::max(part_.left, c0 * z_);
    const int64_t right = std::min(part_.right, c1 * z_);
    const auto width = static_cast<std::size_t>(right - left);
    for (int64_t y = y0; y < y1; ++y) {
      PrefetchRow(int64_t{stage_.map_height} - 2 - y, c0, c1 - c0);
      RowColours(int64_t{stage_.map_height} - 1 - y, c0, colours);
      const int64_t top = std::max(part_.top, y * z_);
      const int64_t bottom = std::min(part_.bottom, (y + 1) * z_);
      Rgb* first = RowAt(target_, top) + (left - target_.origin_x());
      if (z_ == 1) {
        std::memcpy(first, colours.data() + (left - c0), width * sizeof(Rgb));
      } else {
        // The cells cut by the part's sides pixel by pixel, those between them whole.
        Rgb* out = first;
        int64_t x = left;
        int64_t c = left / z_;
        if (left % z_ != 0) {
          const Rgb colour = colours[static_cast<std::size_t>(c - c0)];
          const int64_t stop = std::min((c + 1) * z_, right);
          for (; x < stop; ++x) *out++ = colour;
          ++c;
        }
        const int64_t whole = (right - x) / z_;
        const Rgb* from = colours.data() + (c - c0);
        switch (z_) {
          case 2:
            SpreadCells<2>(from, whole, out);
            break;
          case 4:
            SpreadCells<4>(from, whole, out);
            break;
          default:
            SpreadCells<8>(from, whole, out);
            break;
        }
        out += whole * z_;
        x += whole * z_;
        c += whole;
        for (; x < right; ++x) *out++ = colours[static_cast<std::size_t>(c - c0)];
      }
      for (int64_t ty = top + 1; ty < bottom; ++ty) {
        std::memcpy(RowAt(target_, ty) + (left - target_.origin_x()), first, width * sizeof(Rgb));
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
      Fill(left, top, right, top + 1, kMovingBlockPen);
      Fill(left, bottom - 1, right, bottom, kMovingBlockPen);
      Fill(left, top, left + 1, bottom, kMovingBlockPen);
      Fill(right - 1, top, right, bottom, kMovingBlockPen);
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
    // Drawn column by column, each column from the top, as the 16-pixel picture draws them. The
    // band's few rows are read row by row into a mask of the rows with a box for each column, so
    // that the walk down the columns visits only the boxes.
    std::vector<const uint16_t*>& rows = scratch_.box_rows;
    std::vector<uint64_t>& masks = scratch_.box_masks;
    rows.assign(static_cast<std::size_t>(y1 - y0), nullptr);
    masks.assign(static_cast<std::size_t>(c1 - c0), 0);
    const bool masked = rows.size() <= 64;
    for (std::size_t j = 0; j < rows.size(); ++j) {
      int64_t held = 0;
      rows[j] = GridRow(stage_, stage_.epmap_cells, h - 1 - (y0 + static_cast<int64_t>(j)), c0,
                        c1 - c0, held);
      if (!masked) continue;
      for (int64_t i = 0; i < held; ++i) {
        masks[static_cast<std::size_t>(i)] |= uint64_t{rows[j][i] != kNoBox} << j;
      }
    }
    const auto draw = [&](int64_t c, int64_t y, uint32_t kind) {
      const std::optional<BoxSprite> sprite = LookupBoxSprite(kind);
      if (!sprite) {
        FillCell(c, y, kNumberedBox);
        return;
      }
      const int64_t top = y + 1 + sprite->drop - sprite->height;
      for (int sj = 0; sj < sprite->height; ++sj) {
        for (int si = 0; si < sprite->width; ++si) {
          FillCell(c + si, top + sj, source_.means.BoxTile(sprite->column + si, sprite->row + sj));
        }
      }
    };
    for (int64_t i = 0; i < c1 - c0; ++i) {
      if (masked) {
        for (uint64_t m = masks[static_cast<std::size_t>(i)]; m != 0; m &= m - 1) {
          // A bit is set only where the row holds the column.
          const int j = std::countr_zero(m);
          draw(c0 + i, y0 + j, rows[static_cast<std::size_t>(j)][i]);
        }
        continue;
      }
      for (std::size_t j = 0; j < rows.size(); ++j) {
        const int64_t y = y0 + static_cast<int64_t>(j);
        const std::optional<uint32_t> kind = ReadCell(
            stage_, Grid::kEpMap, static_cast<uint32_t>(c0 + i), static_cast<uint32_t>(h - 1 - y));
        if (kind && *kind != kNoBox) draw(c0 + i, y, *kind);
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
      Rgb* row = RowAt(target_, y) - target_.origin_x();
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
    const int64_t map_bottom16 = int64_t{stage_.map_height} * kCell;
    int span_shift = 0;
    while ((int64_t{1} << span_shift) * z_ < kCell) ++span_shift;
    auto draw = [&](ObjectTab tab, uint32_t x, uint32_t y) {
      if (int64_t{y} >= top_limit) return;
      // ZoomedObjectPoint: a 16-pixel coordinate divided by the pixels a zoomed one stands for, a
      // power of two (an arithmetic shift rounds down).
      const int64_t px = int64_t{x} >> span_shift;
      const int64_t py = (map_bottom16 - int64_t{y}) >> span_shift;
      Square(px - half, py - half, 2 * half + 1, FactsOf(tab).marker_colour);
    };
    // Dots of one kind are alike, so within a kind the order does not matter; the kinds are drawn
    // in list order, later kinds over earlier ones.
    if (source_.markers == nullptr) {
      ForEachObjectKind([&](auto kind) {
        const auto& records = kind.ArrayOf(stage_);
        if (!records) return;
        for (const auto& record : *records) draw(kind.tab, record.x, record.y);
      });
      return;
    }
    // The index keeps the places, so no record is read.
    const PictureRect zone = SixteenPixelPart(
        {part_.left - half, part_.top - half, part_.right + half, part_.bottom + half},
        source_.zoom);
    std::vector<PlacedMarker>& found = scratch_.markers;
    found.clear();
    source_.markers->FindPlaced(zone.left, zone.top, zone.right, zone.bottom, found);
    // A pass for each kind present, over the band's few markers.
    uint32_t kinds = 0;
    for (const PlacedMarker& m : found) kinds |= 1u << MarkerKind(m.key);
    for (int k = 0; k < kObjectKindCount; ++k) {
      if (!(kinds & (1u << k))) continue;
      const auto tab = static_cast<ObjectTab>(k);
      for (const PlacedMarker& m : found) {
        if (MarkerKind(m.key) == tab) draw(tab, m.place.x, m.place.y);
      }
    }
  }

  const ZoomedSource& source_;
  SmallScratch& scratch_;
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
    // In bands of a few rows, so that what a band gathers (boxes, dots) stays small.
    constexpr int64_t kBandRows = 32;
    const PictureRect part = PartOf(target);
    SmallScratch scratch;
    for (int64_t top = part.top; top < part.bottom; top += kBandRows) {
      SmallPainter(source, target,
                   PictureRect{part.left, top, part.right, std::min(top + kBandRows, part.bottom)},
                   scratch)
          .Draw();
    }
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
