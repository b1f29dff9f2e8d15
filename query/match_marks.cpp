#include "query/match_marks.h"

#include "document/coordinates.h"
#include "document/map_cell.h"
#include "view/viewport.h"

#include <algorithm>

namespace quillmere {

namespace {

constexpr int64_t kCell = kCellPixels;
// An object's mark reaches this far from its point on every side: its frame lies just outside the
// selected object's outline, which reaches 7 pixels.
constexpr int64_t kObjectReach = 9;
// A cell's mark lies this far inside the cell: its frame lies just inside the selected cell's
// outline, which is the cell's outer 2 pixels.
constexpr int64_t kCellInset = 2;

bool Meets(const PictureRect& a, const PictureRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

std::vector<PictureRect> MatchMarks(const Stage& stage, const QueryMatches& matches,
                                    const PictureRect& area) {
  std::vector<PictureRect> marks;
  if (matches.collection == Collection::kCells) {
    const int64_t map_bottom = int64_t{stage.map_height} * kCell;
    const uint64_t width = stage.map_width;
    if (width == 0) return marks;
    // Cells come in index order, row by row from the bottom: only the rows the area shows are
    // looked at.
    const int64_t top_row = (map_bottom - area.top) / kCell;
    const int64_t bottom_row = std::max<int64_t>(0, (map_bottom - area.bottom) / kCell);
    if (top_row < 0 || area.left >= area.right || area.top >= area.bottom) return marks;
    const uint64_t first = static_cast<uint64_t>(bottom_row) * width;
    const uint64_t last = (static_cast<uint64_t>(top_row) + 1) * width;
    auto it = std::lower_bound(matches.indexes.begin(), matches.indexes.end(), first);
    for (; it != matches.indexes.end() && *it < last; ++it) {
      const int64_t column = static_cast<int64_t>(*it % width);
      const int64_t row = static_cast<int64_t>(*it / width);
      const int64_t top = FlipRowLine(stage.map_height, row + 1) * kCell;
      const PictureRect mark{column * kCell + kCellInset, top + kCellInset,
                             (column + 1) * kCell - kCellInset, top + kCell - kCellInset};
      if (Meets(mark, area)) marks.push_back(mark);
    }
    return marks;
  }
  const ObjectTab tab = CollectionTab(matches.collection);
  if (!IsObjectKind(tab)) return marks;
  for (const std::size_t index : matches.indexes) {
    const std::optional<ObjectPoint> p = ObjectPositionOf(stage, tab, index);
    if (!p) continue;
    const int64_t x = p->x;
    const int64_t y = FlipPixelLine(stage.map_height, p->y);
    const PictureRect mark{x - kObjectReach, y - kObjectReach, x + kObjectReach, y + kObjectReach};
    if (Meets(mark, area)) marks.push_back(mark);
  }
  return marks;
}

}  // namespace quillmere
