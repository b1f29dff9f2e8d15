#include "view/map_passes.h"

#include "document/coordinates.h"
#include "document/object_kinds.h"
#include "view/appearance_colour.h"
#include "view/atlas_layout.h"
#include "view/marker_index.h"
#include "view/viewport.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace quillmere {

namespace {

constexpr int kCell = kCellPixels;
constexpr Rgb kWhite = kMapWhite;
constexpr Rgb kBlack = kMapBlack;

// The marker's shape, the ellipse inscribed in an 8 x 8 square with its outline, prepared once:
// each row's pixels are [begin, end), outline but for its fill [fill_begin, fill_end) (both
// empty where the row has none).
struct MarkerRow {
  int begin = 0, end = 0, fill_begin = 0, fill_end = 0;
};
using MarkerShape = std::array<MarkerRow, 8>;

const MarkerShape& PreparedMarker() {
  static const MarkerShape shape = [] {
    constexpr Rgb kNone = MakeRgb(0, 0, 0), kFill = MakeRgb(1, 1, 1);
    Surface square(8, 8, kNone);
    square.Ellipse(0, 0, 8, 8, kFill, MakeRgb(2, 2, 2));
    MarkerShape prepared{};
    for (int y = 0; y < 8; ++y) {
      MarkerRow& row = prepared[static_cast<std::size_t>(y)];
      int x = 0;
      while (x < 8 && square.pixel(x, y) == kNone) ++x;
      row.begin = x;
      while (x < 8 && square.pixel(x, y) != kNone && square.pixel(x, y) != kFill) ++x;
      row.fill_begin = x;
      while (x < 8 && square.pixel(x, y) == kFill) ++x;
      row.fill_end = x;
      while (x < 8 && square.pixel(x, y) != kNone && square.pixel(x, y) != kFill) ++x;
      row.end = x;
      if (row.fill_begin == row.fill_end) row.fill_begin = row.fill_end = row.begin;
      // An ellipse's row is one run, its fill inside its outline.
      for (; x < 8; ++x) assert(square.pixel(x, y) == kNone);
    }
    return prepared;
  }();
  return shape;
}

// Sorts markers by key, in four passes of a byte each (the keys are distinct, so the order is
// the one a comparison sort gives): a view holds a thousand markers and more.
void SortByKey(std::vector<PlacedMarker>& markers) {
  if (markers.size() < 64) {
    std::sort(markers.begin(), markers.end(),
              [](const PlacedMarker& a, const PlacedMarker& b) { return a.key < b.key; });
    return;
  }
  std::vector<PlacedMarker> other(markers.size());
  for (int shift = 0; shift < 32; shift += 8) {
    std::array<std::size_t, 257> starts{};
    for (const PlacedMarker& m : markers) ++starts[((m.key >> shift) & 0xFFu) + 1];
    // A byte that all the keys share moves nothing.
    if (std::find(starts.begin() + 1, starts.end(), markers.size()) != starts.end()) continue;
    for (std::size_t b = 1; b < starts.size(); ++b) starts[b] += starts[b - 1];
    for (const PlacedMarker& m : markers) other[starts[(m.key >> shift) & 0xFFu]++] = m;
    markers.swap(other);
  }
}

// The marker centred on picture point (x, y): the pixels of Ellipse(x - 4, y - 4, x + 4, y + 4)
// filled with fill and outlined in black.
void StampMarker(Surface& target, int64_t x, int64_t y, Rgb fill) {
  const MarkerShape& shape = PreparedMarker();
  const int64_t lx = x - 4 - target.origin_x();
  const int64_t ly = y - 4 - target.origin_y();
  const int64_t w = target.width(), h = target.height();
  Rgb* pixels = target.pixels().data();
  const int64_t first_row = std::max<int64_t>(0, -ly);
  const int64_t end_row = std::min<int64_t>(8, h - ly);
  const int64_t first_column = std::max<int64_t>(0, -lx);
  const int64_t end_column = std::min<int64_t>(8, w - lx);
  for (int64_t row = first_row; row < end_row; ++row) {
    Rgb* line = pixels + static_cast<std::size_t>(ly + row) * static_cast<std::size_t>(w);
    const MarkerRow& run = shape[static_cast<std::size_t>(row)];
    // The outline's run whole, then the fill over its middle, each cut to the target.
    const auto span = [&](int64_t begin, int64_t end, Rgb colour) {
      begin = std::max(begin, first_column);
      end = std::min(end, end_column);
      for (int64_t col = begin; col < end; ++col) line[lx + col] = colour;
    };
    span(run.begin, run.end, kBlack);
    span(run.fill_begin, run.fill_end, fill);
  }
}

}  // namespace

void DrawCollisionCells(const Stage& stage, const Surface& atlas, MapPainter& painter) {
  const int64_t h = stage.map_height;
  const int64_t w = stage.map_width;
  // Bit 7's dot reaches one pixel into the cell to the right.
  const MapPainter::CellRange cells = painter.CellsMeeting(0, 0, 1, 0);
  if (cells.empty()) return;
  const std::size_t stride = static_cast<std::size_t>(painter.target().width());
  // The cells of one band that the grid holds: their tile's first pixel.
  std::vector<const Rgb*> sources(static_cast<std::size_t>(cells.end_column - cells.first_column));
  // The cells of a band with flag dots: their place in it and their two bytes.
  struct Flagged {
    uint32_t at;
    uint32_t material;
    uint32_t slide;
  };
  std::vector<Flagged> flagged;
  // Cells overlap only where bit 7's dot reaches into the right-hand neighbour of the same row,
  // which is drawn after it; going row by row, and within a row from the left, gives the pixels of
  // the column-by-column order, and keeps the writes close together in memory.
  for (int64_t y = cells.first_row; y < cells.end_row; ++y) {
    const uint32_t r = static_cast<uint32_t>(FlipRow(h, y));
    const int64_t py = y * kCell;
    const auto one_by_one = [&](int64_t from, int64_t to) {
      for (int64_t c = from; c < to; ++c) {
        const int64_t px = c * kCell;
        const std::optional<uint32_t> cell =
            ReadCell(stage, Grid::kMap, static_cast<uint32_t>(c), r);
        if (!cell) {
          painter.Solid(kWhite, px, py);  // the background of a cell the map does not hold
          continue;
        }
        const MapCell map_cell(*cell);
        painter.Tile(atlas, ShapeAtlasTile(map_cell), px, py);
        if (map_cell.slide_speed_byte()) painter.FlagDots(map_cell.slide_speed_byte(), px, py + 14);
        if (map_cell.material()) painter.FlagDots(map_cell.material(), px, py + 2);
      }
    };
    const CellBand band = BandOf(painter, cells, py);
    if (band.empty()) {
      one_by_one(cells.first_column, cells.end_column);
      continue;
    }
    one_by_one(cells.first_column, band.first);
    const auto count = static_cast<std::size_t>(band.end - band.first);
    // The band's words straight from the grid, which holds them from its row's start on as far as
    // it reaches (ReadCell's rule: a shorter grid holds no cell beyond its end).
    const std::vector<uint32_t>& grid = *stage.map_cells;
    const uint64_t start = uint64_t{stage.map_width} * r + static_cast<uint64_t>(band.first);
    const std::size_t held =
        start >= grid.size()
            ? 0
            : static_cast<std::size_t>(std::min<uint64_t>(count, grid.size() - start));
    flagged.clear();
    for (std::size_t i = 0; i < held; ++i) {
      const uint32_t cell = grid[static_cast<std::size_t>(start) + i];
      const AtlasTile tile = ShapeAtlasTile(cell);
      sources[i] =
          atlas.pixels().data() +
          static_cast<std::size_t>(tile.row) * kCell * static_cast<std::size_t>(atlas.width()) +
          static_cast<std::size_t>(tile.column) * kCell;
      const MapCell map_cell(cell);
      if (map_cell.slide_speed_byte() || map_cell.material()) {
        flagged.push_back(
            {static_cast<uint32_t>(i), map_cell.material(), map_cell.slide_speed_byte()});
      }
    }
    Rgb* row0 = painter.At(band.first * kCell, py);
    std::fill_n(row0, count * kCell, kBlack);  // the horizontal grid line
    // Bit 7's second column lands on the next cell's grid line, which stays black; only after the
    // map's last column does it remain, and that cell's dots are drawn after.
    const bool ends_map = band.end == w;
    for (int row = 1; row < kCell; ++row) {
      Rgb* const line = row0 + static_cast<std::size_t>(row) * stride;
      const std::size_t from_offset = static_cast<std::size_t>(row) * atlas.width();
      Rgb* to = line;
      // Whole tile rows of fixed size, the cells the grid does not hold white.
      for (std::size_t i = 0; i < held; ++i, to += kCell) {
        std::memcpy(to, sources[i] + from_offset, kCell * sizeof(Rgb));
        to[0] = kBlack;  // the vertical grid line
      }
      for (std::size_t i = held; i < count; ++i, to += kCell) {
        std::fill_n(to, kCell, kWhite);
        to[0] = kBlack;
      }
      // The flag dots of the row, while it is at hand: the material's on rows 2 and 3, the slide
      // speed's on rows 14 and 15.
      const bool material_row = row == 2 || row == 3;
      if (!material_row && row != 14 && row != 15) continue;
      for (const Flagged& f : flagged) {
        uint32_t bits = material_row ? f.material : f.slide;
        if (ends_map && f.at + 1 == count) continue;
        Rgb* cell = line + static_cast<std::size_t>(f.at) * kCell;
        for (; bits != 0; bits &= bits - 1) {
          const int n = std::countr_zero(bits);
          const Rgb colour = kFlagDotColours[static_cast<std::size_t>(n)];
          cell[2 * n + 1] = colour;
          if (n < 7) cell[2 * n + 2] = colour;
        }
      }
    }
    if (ends_map && !flagged.empty() && flagged.back().at + 1 == count) {
      const MapCell map_cell(grid[static_cast<std::size_t>(start) + count - 1]);
      const int64_t px = (w - 1) * kCell;
      if (map_cell.slide_speed_byte()) painter.FlagDots(map_cell.slide_speed_byte(), px, py + 14);
      if (map_cell.material()) painter.FlagDots(map_cell.material(), px, py + 2);
    }
    one_by_one(band.end, cells.end_column);
  }
}

void DrawAppearanceCells(const Stage& stage, MapPainter& painter) {
  const int64_t h = stage.map_height;
  const MapPainter::CellRange cells = painter.CellsMeeting(0, 0, 0, 0);
  if (cells.empty()) return;
  const std::size_t stride = static_cast<std::size_t>(painter.target().width());
  auto colour_of = [&](Grid grid, int64_t c, uint32_t r) -> std::optional<Rgb> {
    const std::optional<uint32_t> v = ReadCell(stage, grid, static_cast<uint32_t>(c), r);
    if (!v || *v == kEmptyAppearance) return std::nullopt;
    return AppearanceColour(*v);
  };
  std::vector<Rgb> backgrounds(static_cast<std::size_t>(cells.end_column - cells.first_column));
  for (int64_t y = cells.first_row; y < cells.end_row; ++y) {
    const uint32_t r = static_cast<uint32_t>(FlipRow(h, y));
    const int64_t py = y * kCell;
    const CellBand band = BandOf(painter, cells, py);
    if (!band.empty()) {
      const auto count = static_cast<std::size_t>(band.end - band.first);
      for (std::size_t i = 0; i < count; ++i) {
        backgrounds[i] =
            colour_of(Grid::kSubMap2, band.first + static_cast<int64_t>(i), r).value_or(kWhite);
      }
      Rgb* row0 = painter.At(band.first * kCell, py);
      std::fill_n(row0, count * kCell, kBlack);  // the horizontal grid line
      for (int row = 1; row < kCell; ++row) {
        Rgb* to = row0 + static_cast<std::size_t>(row) * stride;
        for (std::size_t i = 0; i < count; ++i) {
          to[0] = kBlack;  // the vertical grid line
          std::fill_n(to + 1, kCell - 1, backgrounds[i]);
          to += kCell;
        }
      }
    }
    for (int64_t c = cells.first_column; c < cells.end_column; ++c) {
      const int64_t px = c * kCell;
      if (c < band.first || c >= band.end) {
        painter.Solid(colour_of(Grid::kSubMap2, c, r).value_or(kWhite), px, py);
      }
      if (const auto colour = colour_of(Grid::kSubMap1, c, r)) painter.Inset(*colour, px, py, 3);
      if (const auto colour = colour_of(Grid::kSubMap0, c, r)) painter.Inset(*colour, px, py, 6);
    }
  }
}

void DrawBlankMap(const Stage& stage, MapPainter& painter) {
  const int64_t right = int64_t{stage.map_width} * kCell;
  const int64_t bottom = int64_t{stage.map_height} * kCell;
  painter.target().FillRect(0, 0, right, bottom, kWhite);
  painter.Regrid(0, 0, right, bottom);
}

void DrawMovingCells(const Stage& stage, const Surface& shape_atlas, MapPainter& painter) {
  const int64_t h = stage.map_height;
  // A moving cell paints [px, px + kCell + 2) x [py, py + kCell + 1) at most (its tile, outline,
  // grid and the spill of its flag dots); one that cannot meet the target is passed over. Entries
  // sit 0..255 cells from their bank's corner, so a bank whose reach misses the target is passed
  // over whole.
  constexpr int64_t kReach = 2 * kCell;
  auto misses = [&](int64_t left, int64_t top, int64_t right, int64_t bottom) {
    return right + kReach <= painter.left() || left >= painter.right() ||
           bottom + kReach <= painter.top() || top >= painter.bottom();
  };
  constexpr int64_t kEntrySpan = 255;
  for (std::size_t b = 0; b < stage.bank_data.size(); ++b) {
    const auto& data = stage.bank_data[b];
    if (!data || stage.banks[b].count == 0) continue;
    const int64_t bank_x = stage.banks[b].x;
    const int64_t bank_y = stage.banks[b].y;
    if (misses(bank_x * kCell, FlipRow(h, bank_y + kEntrySpan) * kCell,
               (bank_x + kEntrySpan) * kCell, FlipRow(h, bank_y) * kCell)) {
      continue;
    }
    for (const BankEntry& entry : *data) {
      const int64_t c = bank_x + entry[0];
      const int64_t r = bank_y + entry[1];
      const int64_t px = c * kCell;
      const int64_t py = FlipRow(h, r) * kCell;
      if (misses(px, py, px, py)) continue;
      painter.Tile(shape_atlas, ShapeAtlasTile(MapCell::Of(entry[2], 0, 0, 0)), px, py);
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
    const int64_t top = FlipRowLine(h, int64_t{bank.y} + bank.height) * kCell;
    const int64_t right = (int64_t{bank.x} + bank.width) * kCell;
    const int64_t bottom = FlipRowLine(h, bank.y) * kCell;
    painter.target().OutlineRect2(left, top, right, bottom, kMovingBlockPen);
    painter.Regrid(left, top, right, top + 2);
    painter.Regrid(left, bottom - 2, right, bottom);
    painter.Regrid(left, top, left + 2, bottom);
    painter.Regrid(right - 2, top, right, bottom);
  }
}

bool DrawBoxes(const Stage& stage, const Surface& box_atlas, MapPainter& painter) {
  if (!stage.epmap_cells) return false;
  const int64_t h = stage.map_height;
  // A sprite reaches up to three cells above and to the right of its cell and one below; a number's
  // text (four digits at most) less than two cells to the right.
  constexpr int64_t kReach = 4 * kCell;
  const MapPainter::CellRange cells = painter.CellsMeeting(0, kReach, kReach, kCell);
  if (cells.empty()) return false;
  bool unknown_kind = false;
  const int64_t map_right = int64_t{stage.map_width} * kCell;
  const int64_t map_bottom = h * kCell;
  // Sprites overlap across rows and columns, so they are drawn column by column, each column from
  // the top. The grid is read row by row (in memory order) and its boxes sorted by column, keeping
  // the order within a column.
  struct Box {
    int64_t c;
    int64_t y;
    uint32_t kind;
  };
  std::vector<Box> found;
  std::vector<std::size_t> per_column(
      static_cast<std::size_t>(cells.end_column - cells.first_column) + 1, 0);
  // Each row's cells straight from the grid, which holds them from its row's start on as far as it
  // reaches (ReadCell's rule).
  const std::vector<uint16_t>& grid = *stage.epmap_cells;
  for (int64_t y = cells.first_row; y < cells.end_row; ++y) {
    const uint64_t start = uint64_t{stage.map_width} * static_cast<uint64_t>(FlipRow(h, y)) +
                           static_cast<uint64_t>(cells.first_column);
    if (start >= grid.size()) continue;
    const auto held = static_cast<int64_t>(std::min<uint64_t>(
        static_cast<uint64_t>(cells.end_column - cells.first_column), grid.size() - start));
    const uint16_t* row = grid.data() + start;
    for (int64_t i = 0; i < held; ++i) {
      if (row[i] == kNoBox) continue;
      found.push_back({cells.first_column + i, y, row[i]});
      ++per_column[static_cast<std::size_t>(i) + 1];
    }
  }
  for (std::size_t c = 1; c < per_column.size(); ++c) per_column[c] += per_column[c - 1];
  std::vector<Box> boxes(found.size());
  for (const Box& box : found) {
    boxes[per_column[static_cast<std::size_t>(box.c - cells.first_column)]++] = box;
  }
  for (const Box& box : boxes) {
    const int64_t left = box.c * kCell;
    if (const std::optional<BoxSprite> sprite = LookupBoxSprite(box.kind)) {
      const int64_t top = (box.y + 1 + sprite->drop - sprite->height) * kCell;
      const int64_t width = int64_t{sprite->width} * kCell;
      const int64_t height = int64_t{sprite->height} * kCell;
      const int64_t sx = int64_t{sprite->column} * kCell;
      const int64_t sy = int64_t{sprite->row} * kCell;
      if (painter.Inside(left, top, width, height) && left + width <= map_right && top >= 0 &&
          top + height <= map_bottom && sx + width <= box_atlas.width() &&
          sy + height <= box_atlas.height()) {
        // Inside the map and the target: whole cell rows of the sprite with their grid pixels,
        // as the copy and the grid drawn again over it give them.
        const Rgb* from =
            box_atlas.pixels().data() +
            static_cast<std::size_t>(sy) * static_cast<std::size_t>(box_atlas.width()) +
            static_cast<std::size_t>(sx);
        for (int64_t row = 0; row < height; ++row, from += box_atlas.width()) {
          Rgb* to = painter.At(left, top + row);
          if (row % kCell == 0) {
            std::fill_n(to, width, kBlack);
            continue;
          }
          for (int64_t x = 0; x < width; x += kCell) {
            std::memcpy(to + x, from + x, kCell * sizeof(Rgb));
            to[x] = kBlack;
          }
        }
        continue;
      }
      painter.target().CopyRect(box_atlas, sx, sy, width, height, left, top);
      painter.Regrid(left, top, left + width, top + height);
    } else {
      // "%02X" of the kind, written out here: a formatted print costs more than the box.
      char text[9];
      int length = 0;
      for (int shift = 28; shift >= 0; shift -= 4) {
        const uint32_t digit = box.kind >> shift & 0xFu;
        if (length == 0 && digit == 0 && shift >= 8) continue;
        text[length++] = "0123456789ABCDEF"[digit];
      }
      const int64_t top = box.y * kCell;
      painter.target().HexText(left, top, std::string_view(text, static_cast<std::size_t>(length)),
                               kBlack);
      painter.Regrid(left, top, left + Surface::kHexAdvance * length + 1,
                     top + Surface::kHexBoxHeight);
      unknown_kind = true;
    }
  }
  return unknown_kind;
}

std::optional<PictureRect> SelectedCellOutline(const Stage& stage, const Selection& selection) {
  if (selection.selection_mode != kCellSelected) return std::nullopt;
  const int64_t left = int64_t{selection.selected_cell_x} * kCell;
  const int64_t top = FlipRow(stage.map_height, selection.selected_cell_y) * kCell;
  return PictureRect{left, top, left + kCell, top + kCell};
}

void DrawSelectedCell(const Stage& stage, const Selection& selection, Surface& target) {
  if (const std::optional<PictureRect> r = SelectedCellOutline(stage, selection)) {
    target.OutlineRect2(r->left, r->top, r->right, r->bottom, kSelectedCellPen);
  }
}

void DrawMarkers(const Stage& stage, const MarkerIndex* index, Surface& target) {
  const int64_t left = target.origin_x(), top = target.origin_y();
  const int64_t right = left + target.width(), bottom = top + target.height();
  auto draw = [&](ObjectTab tab, uint32_t px, uint32_t py) {
    const int64_t x = px;
    const int64_t y = FlipPixelLine(stage.map_height, py);
    if (x + 4 <= left || x - 4 >= right || y + 4 <= top || y - 4 >= bottom) return;
    StampMarker(target, x, y, FactsOf(tab).marker_colour);
  };
  if (index == nullptr) {
    ForEachObjectKind([&](auto kind) {
      const auto& records = kind.ArrayOf(stage);
      if (!records) return;
      for (const auto& record : *records) draw(kind.tab, record.x, record.y);
    });
    return;
  }
  // The index keeps each marker's place, so no record is read: they lie far apart in memory.
  std::vector<PlacedMarker> markers;
  index->FindPlaced(left, top, right, bottom, markers);
  SortByKey(markers);
  for (const PlacedMarker& marker : markers) {
    draw(MarkerKind(marker.key), marker.place.x, marker.place.y);
  }
}

bool IsBoxWithoutSprite(uint32_t kind) { return kind != kNoBox && !LookupBoxSprite(kind); }

std::size_t CountBoxesWithoutSprite(const Stage& stage) {
  if (!stage.epmap_cells) return 0;
  // The map's cells are the box grid's first map_width x map_height entries (a shorter grid ends
  // early), so the count is one pass over them; boxes come in runs of one kind, so the last kind's
  // answer is kept.
  const std::vector<uint16_t>& cells = *stage.epmap_cells;
  const std::size_t end = static_cast<std::size_t>(
      std::min<uint64_t>(uint64_t{stage.map_width} * stage.map_height, cells.size()));
  std::size_t count = 0;
  uint32_t last_kind = kNoBox;
  bool last_without_sprite = false;
  const auto count_cell = [&](uint32_t kind) {
    if (kind == kNoBox) return;
    if (kind != last_kind) {
      last_kind = kind;
      last_without_sprite = IsBoxWithoutSprite(kind);
    }
    if (last_without_sprite) ++count;
  };
  // Most of a grid holds no box: a block without one is passed over by a test the compiler makes
  // on many cells at a time, which a big stage's open waits for.
  constexpr std::size_t kBlock = 64;
  std::size_t i = 0;
  for (; i + kBlock <= end; i += kBlock) {
    unsigned boxes = 0;
    for (std::size_t j = 0; j < kBlock; ++j) boxes |= static_cast<uint16_t>(cells[i + j] ^ kNoBox);
    if (boxes == 0) continue;
    for (std::size_t j = 0; j < kBlock; ++j) count_cell(cells[i + j]);
  }
  for (; i < end; ++i) count_cell(cells[i]);
  return count;
}

std::optional<PictureRect> SelectedObjectOutline(const Stage& stage, const Selection& selection) {
  if (selection.selection_mode != kObjectSelected || selection.selected_object_index < 0) {
    return std::nullopt;
  }
  const std::optional<ObjectPoint> p =
      ObjectPositionOf(stage, selection.selected_object_kind,
                       static_cast<std::size_t>(selection.selected_object_index));
  if (!p) return std::nullopt;
  const int64_t x = p->x;
  const int64_t y = FlipPixelLine(stage.map_height, p->y);
  return PictureRect{x - 7, y - 7, x + 7, y + 7};
}

void DrawSelectedObject(const Stage& stage, const Selection& selection, Surface& target) {
  if (const std::optional<PictureRect> r = SelectedObjectOutline(stage, selection)) {
    target.OutlineRect2(r->left, r->top, r->right, r->bottom, kSelectedObjectPen);
  }
}

}  // namespace quillmere
