#include "view/viewport.h"

#include "document/coordinates.h"
#include "document/map_cell.h"
#include "view/marker_index.h"

#include <algorithm>
#include <array>
#include <climits>
#include <vector>

namespace quillmere {

namespace {

constexpr int64_t kPickRadius = 5;

// Map points far outside every uint32 position are pulled in to this bound before subtracting, so
// the differences stay small; no record can be within 5 pixels of such a point either way.
constexpr int64_t kPointBound = int64_t{1} << 40;

bool Hits(uint32_t object_x, uint32_t object_y, int64_t x, int64_t y) {
  const int64_t dx = int64_t{object_x} - x;
  const int64_t dy = int64_t{object_y} - y;
  // Only differences of at most 5 are squared.
  if (dx < -kPickRadius || dx > kPickRadius || dy < -kPickRadius || dy > kPickRadius) return false;
  return dx * dx + dy * dy <= kPickRadius * kPickRadius;
}

template <typename Record>
std::optional<std::size_t> FirstHit(const std::optional<RecordArray<Record>>& records, int64_t x,
                                    int64_t y) {
  if (!records) return std::nullopt;
  for (auto r = records->begin(); r != records->end(); ++r) {
    if (Hits(r->x, r->y, x, y)) return r.index();
  }
  return std::nullopt;
}

// The order in which the kinds are tested for a hit: the first hit wins.
constexpr std::array<ObjectTab, kObjectKindCount> kPickOrder = {kTabBoss, kTabSpcobj, kTabFoe,
                                                                kTabEventPoint, kTabSupply};

}  // namespace

int ScrollMaximum(uint32_t map_cells, int view_pixels) {
  const int64_t extent = int64_t{map_cells} * kCellPixels - view_pixels;
  const int64_t maximum = std::max<int64_t>(extent, 1) - 1;
  return static_cast<int>(std::min<int64_t>(maximum, INT_MAX));
}

int ClampScrollPosition(const ScrollBarState& bar, int64_t position) {
  const int64_t limit = bar.limit();
  if (position < bar.minimum) return bar.minimum;
  if (position > limit) return static_cast<int>(limit);
  return static_cast<int>(position);
}

int NewScrollPosition(const ScrollBarState& bar, int request, int thumb_position) {
  const int64_t minimum = bar.minimum;
  const int64_t limit = bar.limit();
  const int64_t position = bar.position;
  const int64_t page = bar.page < 1 ? 1 : bar.page;
  int64_t next = position;
  switch (request) {
    case kLineUp:
      if (position > minimum) next = position - 1;
      break;
    case kLineDown:
      if (position < limit) next = position + 1;
      break;
    case kPageUp:
      if (position > minimum) next = std::max(position - page, minimum);
      break;
    case kPageDown:
      if (position < limit) next = std::min(position + page, limit);
      break;
    case kThumbPosition:
    case kThumbTrack:
      next = thumb_position;
      break;
    case kToTop:
      next = minimum;
      break;
    case kToBottom:
      next = limit;
      break;
    default:
      break;
  }
  return ClampScrollPosition(bar, next);
}

bool PointInView(const ViewRect& view, int px, int py) {
  return view.left <= px && px < view.right && view.top <= py && py < view.bottom;
}

MapPoint ClickToMapPoint(const ViewRect& view, int px, int py, int hpos, int vpos,
                         uint32_t map_height) {
  MapPoint point;
  point.x = int64_t{px} - view.left + hpos;
  point.y = FlipPixelRow(map_height, int64_t{py} - view.top + vpos);
  return point;
}

Selection PickAtMapPoint(const Stage& stage, int64_t x, int64_t y) {
  return PickAtMapPoint(stage, x, y, nullptr);
}

Selection PickAtMapPoint(const Stage& stage, int64_t x, int64_t y, const MarkerIndex* markers) {
  const int64_t px = std::clamp(x, -kPointBound, kPointBound);
  const int64_t py = std::clamp(y, -kPointBound, kPointBound);

  Selection selection;
  // With the index, only the markers near the point are tested: those whose squares meet the
  // square of 11 pixels around it, which holds every point within 5 pixels.
  std::vector<MarkerKey> near;
  if (markers != nullptr) {
    const int64_t picture_y = FlipPixelLine(stage.map_height, py);
    markers->Find(px - 5, picture_y - 5, px + 6, picture_y + 6, near);
  }
  for (const ObjectTab kind : kPickOrder) {
    std::optional<std::size_t> hit;
    if (markers == nullptr) {
      hit = VisitObjectKind(kind, std::optional<std::size_t>(),
                            [&](auto k) { return FirstHit(k.ArrayOf(stage), px, py); });
    } else {
      // The keys are in kind and index order, so the first hit of the kind is the lowest index.
      for (const MarkerKey key : near) {
        if (MarkerKind(key) != kind) continue;
        const std::optional<ObjectPoint> p = ObjectPositionOf(stage, kind, MarkerIndexOf(key));
        if (p && Hits(p->x, p->y, px, py)) {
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

  // A map smaller than the view leaves points in the view that lie beyond the map's cells; the
  // selection must never name a cell outside the map.
  if (x < 0 || y < 0) return selection;
  const int64_t column = CellOfPoint(x);
  const int64_t row = CellOfPoint(y);
  if (column >= int64_t{stage.map_width} || row >= int64_t{stage.map_height}) return selection;
  selection.selection_mode = kCellSelected;
  selection.selected_cell_x = static_cast<uint32_t>(column);
  selection.selected_cell_y = static_cast<uint32_t>(row);
  return selection;
}

std::optional<ObjectPoint> ObjectPositionOf(const Stage& stage, ObjectTab kind, std::size_t index) {
  return VisitObjectKind(kind, std::optional<ObjectPoint>(),
                         [&](auto k) -> std::optional<ObjectPoint> {
                           const auto& records = k.ArrayOf(stage);
                           if (!records || index >= records->size()) return std::nullopt;
                           return ObjectPoint{(*records)[index].x, (*records)[index].y};
                         });
}

ScrollTarget CentreOnPoint(uint32_t x, uint32_t y, uint32_t map_height, int view_width,
                           int view_height) {
  ScrollTarget target;
  target.horizontal = int64_t{x} - view_width / 2;
  target.vertical = FlipPixelLine(map_height, y) - view_height / 2;
  return target;
}

}  // namespace quillmere
