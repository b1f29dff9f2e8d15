// The map below 16 pixels a cell: each cell in one colour, the markers as dots.
#include "document/coordinates.h"
#include "document/object_kinds.h"
#include "view/atlas_layout.h"
#include "view/cell_layer.h"
#include "view/marker_index.h"
#include "view/tile_means.h"
#include "view/zoom_drawing.h"
#include "view/zoom_step.h"
#include "view/zoomed_renderer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

namespace quillmere::zoom_detail {

namespace {

// What the small steps' drawing gathers, kept from one band to the next.
struct SmallScratch {
  std::vector<Rgb> colours;
  std::vector<const uint16_t*> box_rows;
  std::vector<uint64_t> box_masks;
  std::vector<Rgb> box_colours;
  std::vector<PlacedMarker> markers;
};

// What a painter draws: the picture afresh, the cells' colours at 1 pixel a cell for a CellLayer
// (each cell's square as the picture fills it, a laid box's piece with CellLayer::kLaidBit
// cleared), or the picture inside the map with the cells' colours taken from source.cells.
enum class Paint { kPicture, kLayer, kFromLayer };

// The small steps' drawing of one part.
class SmallPainter {
 public:
  // Draws the part clip of target (inside it), writing no pixel outside clip.
  SmallPainter(const ZoomedSource& source, Surface& target, const PictureRect& clip,
               SmallScratch& scratch, Paint paint = Paint::kPicture)
      : paint_(paint),
        laid_mask_(paint == Paint::kLayer ? ~CellLayer::kLaidBit : ~Rgb{0}),
        source_(source),
        scratch_(scratch),
        stage_(source.stage),
        target_(target),
        part_(clip),
        z_(source.zoom.cell_pixels()),
        map_right_(int64_t{stage_.map_width} * z_),
        map_bottom_(int64_t{stage_.map_height} * z_) {}

  void Draw() {
    if (paint_ == Paint::kLayer) {
      DrawLayer();
      return;
    }
    if (paint_ == Paint::kFromLayer) {
      DrawFromLayer();
      return;
    }
    FillGroundBesideMap();
    // Every piece of a box fills one cell square, so the boxes' cells are laid first and the cells
    // drawn with the boxes' colours where they lie; only what the cells do not draw (the pieces
    // beyond the map, and over the moving terrain drawn between the cells and the boxes) is
    // written again after.
    const bool boxes = source_.overlay == Overlay::kNone && source_.options.boxes;
    if (boxes) LayBoxes();
    Cells();
    if (source_.overlay == Overlay::kNone) {
      if (!source_.options.appearance && source_.options.moving_terrain) {
        MovingCells();
        MovingBlocks();
      }
      if (boxes) LaidBoxesOverMovingTerrain();
      if (boxes) LaidBoxesBeyondMap();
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
  // The cells' colours: the cells with the boxes laid in, the moving cells, the boxes over them.
  void DrawLayer() {
    const bool boxes = source_.overlay == Overlay::kNone && source_.options.boxes;
    if (boxes) LayBoxes();
    Cells();
    if (source_.overlay == Overlay::kNone && !source_.options.appearance &&
        source_.options.moving_terrain) {
      MovingCells();
      if (boxes) LaidBoxesOverMovingTerrain();
    }
  }

  // Draw's picture inside the map, the cells spread from their kept colours: the moving blocks'
  // lines go over them, and the boxes' pieces in the blocks' edge cells over those again.
  void DrawFromLayer() {
    FillGroundBesideMap();
    Cells();
    if (source_.overlay == Overlay::kNone && !source_.options.appearance &&
        source_.options.moving_terrain) {
      MovingBlocks();
      if (source_.options.boxes) LaidEdgesFromLayer();
    }
    Marks();
  }

  // The grid, the selection and the dots, over the cells.
  void Marks() {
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

  // The kept colours of the cells of screen row y of the map, and that of cell c of it.
  const Rgb* LayerRow(int64_t y) const {
    const Surface& colours = source_.cells->colours();
    return colours.pixels().data() +
           static_cast<std::size_t>(y) * static_cast<std::size_t>(colours.width());
  }
  Rgb LayerAt(int64_t c, int64_t y) const { return LayerRow(y)[c]; }

  // The cells of the moving blocks' edges where a box's piece lies, filled with it again.
  void LaidEdgesFromLayer() {
    const int64_t w = stage_.map_width;
    const int64_t h = stage_.map_height;
    const int64_t pc0 = std::max<int64_t>(0, FloorDiv(part_.left, z_));
    const int64_t pc1 = std::min<int64_t>(w, CeilDiv(part_.right, z_));
    const int64_t py0 = std::max<int64_t>(0, FloorDiv(part_.top, z_));
    const int64_t py1 = std::min<int64_t>(h, CeilDiv(part_.bottom, z_));
    const auto relay = [&](int64_t c0, int64_t y0, int64_t c1, int64_t y1) {
      c0 = std::max(c0, pc0);
      y0 = std::max(y0, py0);
      c1 = std::min(c1, pc1);
      y1 = std::min(y1, py1);
      for (int64_t y = y0; y < y1; ++y) {
        for (int64_t c = c0; c < c1; ++c) {
          if (const Rgb colour = LayerAt(c, y); (colour & CellLayer::kLaidBit) == 0) {
            FillCell(c, y, colour | CellLayer::kLaidBit);
          }
        }
      }
    };
    for (std::size_t b = 0; b < stage_.bank_data.size(); ++b) {
      if (!stage_.bank_data[b]) continue;
      const BankHeader& bank = stage_.banks[b];
      const int64_t c0 = bank.x, c1 = int64_t{bank.x} + bank.width;
      const int64_t y0 = FlipRowLine(h, int64_t{bank.y} + bank.height);
      const int64_t y1 = FlipRowLine(h, bank.y);
      if (c0 >= c1 || y0 >= y1) continue;
      relay(c0, y0, c1, y0 + 1);
      relay(c0, y1 - 1, c1, y1);
      relay(c0, y0, c0 + 1, y1);
      relay(c1 - 1, y0, c1, y1);
    }
  }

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

  // A moving-terrain entry lies 0 to 255 cells from its bank's corner.
  static constexpr int64_t kEntrySpan = 256;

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
    // The sizes the steps draw (cells of 1, 2, 4 and 8 pixels, dots of 3 and 5) with their loops
    // unrolled.
    switch (size) {
      case 1:
        *row = colour;
        return;
      case 2:
        SquareOf<2>(row, stride, colour);
        return;
      case 3:
        SquareOf<3>(row, stride, colour);
        return;
      case 4:
        SquareOf<4>(row, stride, colour);
        return;
      case 5:
        SquareOf<5>(row, stride, colour);
        return;
      case 8:
        SquareOf<8>(row, stride, colour);
        return;
      default:
        for (int64_t j = 0; j < size; ++j, row += stride) {
          for (int64_t i = 0; i < size; ++i) row[i] = colour;
        }
    }
  }
  template <int kSize>
  static void SquareOf(Rgb* row, std::size_t stride, Rgb colour) {
    for (int j = 0; j < kSize; ++j, row += stride) {
      for (int i = 0; i < kSize; ++i) row[i] = colour;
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
    if (paint_ == Paint::kFromLayer) {
      const int64_t y = FlipRow(stage_.map_height, r);
      for (int64_t i = 0; i < count; ++i) {
        colours[static_cast<std::size_t>(i)] = LayerAt(c0 + i, y) | CellLayer::kLaidBit;
      }
      return;
    }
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
    if (paint_ == Paint::kFromLayer) {
      // The layer's rows lie far apart as the grids' do.
      const int64_t y = FlipRow(stage_.map_height, r);
      if (r < 0 || y < 0) return;
      const auto* bytes = reinterpret_cast<const char*>(LayerRow(y) + c0);
      for (int64_t at = 0; at < count * static_cast<int64_t>(sizeof(Rgb)); at += 64) {
        __builtin_prefetch(bytes + at);
      }
      return;
    }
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
      PrefetchRow(FlipRow(stage_.map_height, y + 1), c0, c1 - c0);
      RowColours(FlipRow(stage_.map_height, y), c0, colours);
      if (laid_any_) {
        const Rgb* laid = LaidAt(c0, y);
        Rgb* colour = colours.data();
        for (std::size_t i = 0, n = colours.size(); i < n; ++i) {
          colour[i] = laid[i] != 0 ? laid[i] & laid_mask_ : colour[i];
        }
      }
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
    for (std::size_t b = 0; b < stage_.bank_data.size(); ++b) {
      const auto& data = stage_.bank_data[b];
      if (!data || stage_.banks[b].count == 0) continue;
      const int64_t bank_x = stage_.banks[b].x;
      const int64_t bank_y = stage_.banks[b].y;
      if (Misses(bank_x, FlipRowLine(h, bank_y + kEntrySpan), bank_x + kEntrySpan,
                 FlipRowLine(h, bank_y))) {
        continue;
      }
      for (const BankEntry& entry : *data) {
        FillCell(bank_x + entry[0], FlipRow(h, bank_y + entry[1]),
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
      const int64_t top = FlipRowLine(h, int64_t{bank.y} + bank.height) * z_;
      const int64_t right = (int64_t{bank.x} + bank.width) * z_;
      const int64_t bottom = FlipRowLine(h, bank.y) * z_;
      if (left >= right || top >= bottom) continue;
      // A 1-pixel line inside the rectangle.
      Fill(left, top, right, top + 1, kMovingBlockPen);
      Fill(left, bottom - 1, right, bottom, kMovingBlockPen);
      Fill(left, top, left + 1, bottom, kMovingBlockPen);
      Fill(right - 1, top, right, bottom, kMovingBlockPen);
    }
  }

  // Lays the pieces of the boxes that meet the part into its cells (SmallScratch::box_colours; 0,
  // which no colour is, for a cell where none lies).
  void LayBoxes() {
    laid_any_ = false;
    laid_left_ = FloorDiv(part_.left, z_);
    laid_top_ = FloorDiv(part_.top, z_);
    laid_across_ = CeilDiv(part_.right, z_) - laid_left_;
    laid_down_ = CeilDiv(part_.bottom, z_) - laid_top_;
    if (!stage_.epmap_cells) return;
    const int64_t h = stage_.map_height;
    // A sprite reaches up to three cells to the right of and above its cell, and one below it.
    const int64_t c0 = std::max<int64_t>(0, FloorDiv(part_.left, z_) - 3);
    const int64_t c1 = std::min<int64_t>(stage_.map_width, CeilDiv(part_.right, z_));
    const int64_t y0 = std::max<int64_t>(0, FloorDiv(part_.top, z_) - 1);
    const int64_t y1 = std::min<int64_t>(h, CeilDiv(part_.bottom, z_) + 3);
    if (c0 >= c1 || y0 >= y1) return;
    // The pieces are laid column by column, each column from the top, later ones over earlier ones,
    // as the 16-pixel picture draws the boxes. The band's few rows are read row by row into a mask
    // of the rows with a box for each column, so that the walk down the columns visits only the
    // boxes.
    std::vector<const uint16_t*>& rows = scratch_.box_rows;
    std::vector<uint64_t>& masks = scratch_.box_masks;
    rows.assign(static_cast<std::size_t>(y1 - y0), nullptr);
    masks.assign(static_cast<std::size_t>(c1 - c0), 0);
    const bool masked = rows.size() <= 64;
    // The rows lie far apart, so each is asked for two rows ahead of its use.
    const auto prefetch = [&](int64_t j) {
      if (j < y1 - y0) PrefetchGridRow(stage_, stage_.epmap_cells, h - 1 - (y0 + j), c0, c1 - c0);
    };
    prefetch(0);
    prefetch(1);
    for (std::size_t j = 0; j < rows.size(); ++j) {
      prefetch(static_cast<int64_t>(j) + 2);
      int64_t held = 0;
      rows[j] = GridRow(stage_, stage_.epmap_cells, h - 1 - (y0 + static_cast<int64_t>(j)), c0,
                        c1 - c0, held);
      if (!masked) continue;
      for (int64_t i = 0; i < held; ++i) {
        masks[static_cast<std::size_t>(i)] |= uint64_t{rows[j][i] != kNoBox} << j;
      }
    }
    // The laid cells reach beyond the part's by the most a sprite reaches, so that each box is
    // laid whole, without a test per cell.
    laid_stride_ = laid_across_ + 2 * kLaidMarginColumns;
    std::vector<Rgb>& laid = scratch_.box_colours;
    laid.assign(static_cast<std::size_t>(laid_stride_ * (laid_down_ + 2 * kLaidMarginRows)), 0);
    laid_any_ = true;
    const auto draw = [&](int64_t c, int64_t y, uint32_t kind) {
      const TileMeans::BoxCells* box = source_.means.Box(kind);
      if (box == nullptr) {
        *LaidAt(c, y) = kNumberedBox;
        return;
      }
      // Later pieces over earlier ones: each of the sprite's cells written, the others kept.
      Rgb* to = LaidAt(c, y - TileMeans::kBoxAbove);
      for (const auto& row : box->rows) {
        for (std::size_t k = 0; k < row.size(); ++k) to[k] = row[k] != 0 ? row[k] : to[k];
        to += laid_stride_;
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
        const std::optional<uint32_t> kind =
            ReadCell(stage_, Grid::kEpMap, static_cast<uint32_t>(c0 + i),
                     static_cast<uint32_t>(FlipRow(h, y)));
        if (kind && *kind != kNoBox) draw(c0 + i, y, *kind);
      }
    }
  }

  // The laid colour of cell (c, screen row y), which lies inside the laid cells and their margins.
  Rgb* LaidAt(int64_t c, int64_t y) {
    return scratch_.box_colours.data() + (y - laid_top_ + kLaidMarginRows) * laid_stride_ +
           (c - laid_left_ + kLaidMarginColumns);
  }

  // The laid pieces in the cells [c0, c1) x [y0, y1) (screen rows) written over what is there.
  void DrawLaid(int64_t c0, int64_t y0, int64_t c1, int64_t y1) {
    if (!laid_any_) return;
    c0 = std::max(c0, laid_left_);
    y0 = std::max(y0, laid_top_);
    c1 = std::min(c1, laid_left_ + laid_across_);
    y1 = std::min(y1, laid_top_ + laid_down_);
    for (int64_t y = y0; y < y1; ++y) {
      for (int64_t c = c0; c < c1; ++c) {
        if (const Rgb colour = *LaidAt(c, y); colour != 0) FillCell(c, y, colour & laid_mask_);
      }
    }
  }

  // The pieces that lie beyond the map's cells, on the ground, which Cells does not draw.
  void LaidBoxesBeyondMap() {
    if (!laid_any_) return;
    const int64_t w = stage_.map_width;
    const int64_t h = stage_.map_height;
    const int64_t left = laid_left_, top = laid_top_;
    const int64_t right = laid_left_ + laid_across_, bottom = laid_top_ + laid_down_;
    DrawLaid(left, top, right, std::min<int64_t>(bottom, 0));
    DrawLaid(left, std::max(top, h), right, bottom);
    DrawLaid(left, std::max<int64_t>(top, 0), std::min<int64_t>(right, 0), std::min(bottom, h));
    DrawLaid(std::max(left, w), std::max<int64_t>(top, 0), right, std::min(bottom, h));
  }

  // The pieces over the cells the moving terrain drew on, which it drew after the cells.
  void LaidBoxesOverMovingTerrain() {
    if (!laid_any_ || source_.options.appearance || !source_.options.moving_terrain) return;
    const int64_t h = stage_.map_height;
    for (std::size_t b = 0; b < stage_.bank_data.size(); ++b) {
      const auto& data = stage_.bank_data[b];
      if (!data) continue;
      const BankHeader& bank = stage_.banks[b];
      if (bank.count != 0 && !Misses(bank.x, FlipRowLine(h, int64_t{bank.y} + kEntrySpan),
                                     int64_t{bank.x} + kEntrySpan, FlipRowLine(h, bank.y))) {
        for (const BankEntry& entry : *data) {
          const int64_t c = int64_t{bank.x} + entry[0];
          const int64_t y = FlipRow(h, int64_t{bank.y} + entry[1]);
          DrawLaid(c, y, c + 1, y + 1);
        }
      }
      // The block's line runs inside its rectangle's edge cells.
      const int64_t c0 = bank.x, c1 = int64_t{bank.x} + bank.width;
      const int64_t y0 = FlipRowLine(h, int64_t{bank.y} + bank.height);
      const int64_t y1 = FlipRowLine(h, bank.y);
      if (c0 >= c1 || y0 >= y1) continue;
      DrawLaid(c0, y0, c1, y0 + 1);
      DrawLaid(c0, y1 - 1, c1, y1);
      DrawLaid(c0, y0, c0 + 1, y1);
      DrawLaid(c1 - 1, y0, c1, y1);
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
    const bool one_kind = std::has_single_bit(kinds);
    for (int k = 0; k < kObjectKindCount; ++k) {
      if (!(kinds & (1u << k))) continue;
      const auto tab = static_cast<ObjectTab>(k);
      if (half == 1) {
        DotsOfKind<3>(found, tab, one_kind, span_shift);
      } else {
        DotsOfKind<5>(found, tab, one_kind, span_shift);
      }
    }
  }

  // The dots of kind tab among the markers found (every one of them when they are all of it), of
  // kSize pixels a side, the markers' 16-pixel coordinates shifted right by span_shift.
  template <int kSize>
  void DotsOfKind(const std::vector<PlacedMarker>& found, ObjectTab tab, bool all_of_kind,
                  int span_shift) {
    constexpr int64_t kHalf = kSize / 2;
    const int64_t top_limit = int64_t{stage_.map_height} * kCell + kDotTopMargin;
    const int64_t map_bottom16 = int64_t{stage_.map_height} * kCell;
    const Rgb colour = FactsOf(tab).marker_colour;
    const auto stride = static_cast<std::size_t>(target_.width());
    for (const PlacedMarker& m : found) {
      if (!all_of_kind && MarkerKind(m.key) != tab) continue;
      if (int64_t{m.place.y} >= top_limit) continue;
      const int64_t x = (int64_t{m.place.x} >> span_shift) - kHalf;
      const int64_t y = ((map_bottom16 - int64_t{m.place.y}) >> span_shift) - kHalf;
      if (x < part_.left || y < part_.top || x + kSize > part_.right || y + kSize > part_.bottom) {
        Fill(x, y, x + kSize, y + kSize, colour);
        continue;
      }
      SquareOf<kSize>(RowAt(target_, y) + (x - target_.origin_x()), stride, colour);
    }
  }

  Paint paint_;
  // Applied to a laid piece's colour as it is written: clears CellLayer::kLaidBit for a layer.
  Rgb laid_mask_;
  const ZoomedSource& source_;
  SmallScratch& scratch_;
  const Stage& stage_;
  Surface& target_;
  PictureRect part_;
  int64_t z_;
  int64_t map_right_;
  int64_t map_bottom_;
  // The cells of the part, [laid_left_, laid_left_ + laid_across_) x [laid_top_, laid_top_ +
  // laid_down_), into which LayBoxes laid the boxes' pieces (SmallScratch::box_colours), if any.
  int64_t laid_left_ = 0, laid_top_ = 0, laid_across_ = 0, laid_down_ = 0, laid_stride_ = 0;
  // A box laid from its cell reaches 3 cells to the right, and boxes are laid from 3 columns left
  // of the part's cells and from a row above them to 3 rows below them.
  static constexpr int64_t kLaidMarginColumns = 3;
  static constexpr int64_t kLaidMarginRows = 4;
  bool laid_any_ = false;
};

}  // namespace

PictureRect SmallCellOutline(const Stage& stage, const Selection& selection, int64_t z) {
  const int64_t left = int64_t{selection.selected_cell_x} * z;
  const int64_t top = FlipRow(stage.map_height, selection.selected_cell_y) * z;
  if (z >= kSmallCellOutline) return PictureRect{left, top, left + z, top + z};
  const int64_t grow = (kSmallCellOutline - z) / 2;
  return PictureRect{left - grow, top - grow, left - grow + kSmallCellOutline,
                     top - grow + kSmallCellOutline};
}

namespace {

// Draws the part clip of target with painters of bands of a few cell rows, so that what a band
// gathers (boxes, dots) stays small; the boxes of the rows just above and below a band, which
// reach into it, are read again by each band, so a band holds rows enough for those to count
// little.
void PaintBands(const ZoomedSource& source, Surface& target, const PictureRect& clip,
                SmallScratch& scratch, Paint paint) {
  constexpr int64_t kBandCells = 32;
  const int64_t kBandRows = kBandCells * source.zoom.cell_pixels();
  for (int64_t top = clip.top; top < clip.bottom; top += kBandRows) {
    SmallPainter(source, target,
                 PictureRect{clip.left, top, clip.right, std::min(top + kBandRows, clip.bottom)},
                 scratch, paint)
        .Draw();
  }
}

}  // namespace

void DrawSmallStepPart(const ZoomedSource& source, Surface& target) {
  const PictureRect part = PartOf(target);
  SmallScratch scratch;
  const int z = source.zoom.cell_pixels();
  if (source.cells == nullptr || z < 4 || !source.cells->Fits(source)) {
    PaintBands(source, target, part, scratch, Paint::kPicture);
    return;
  }
  // Inside the map the cells' colours are the layer's; beyond it (the ground, and the pieces that
  // fall on it) the picture is drawn as it is without one.
  const PictureRect in{std::max<int64_t>(part.left, 0), std::max<int64_t>(part.top, 0),
                       std::min<int64_t>(part.right, int64_t{source.stage.map_width} * z),
                       std::min<int64_t>(part.bottom, int64_t{source.stage.map_height} * z)};
  if (in.left >= in.right || in.top >= in.bottom) {
    PaintBands(source, target, part, scratch, Paint::kPicture);
    return;
  }
  const auto beyond = [&](int64_t l, int64_t t, int64_t r, int64_t b) {
    if (l < r && t < b) PaintBands(source, target, {l, t, r, b}, scratch, Paint::kPicture);
  };
  beyond(part.left, part.top, part.right, in.top);
  beyond(part.left, in.bottom, part.right, part.bottom);
  beyond(part.left, in.top, in.left, in.bottom);
  beyond(in.right, in.top, part.right, in.bottom);
  PaintBands(source, target, in, scratch, Paint::kFromLayer);
}

void DrawCellLayerPart(const ZoomedSource& source, Surface& target) {
  SmallScratch scratch;
  PaintBands(source, target, PartOf(target), scratch, Paint::kLayer);
}

}  // namespace quillmere::zoom_detail
