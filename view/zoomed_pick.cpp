// Picking at a zoom step.
#include "document/object_kinds.h"
#include "view/marker_index.h"
#include "view/viewport.h"
#include "view/zoom_drawing.h"
#include "view/zoom_step.h"
#include "view/zoomed_renderer.h"

#include <algorithm>
#include <array>
#include <vector>

namespace quillmere {

using namespace zoom_detail;

// Gives 2 at 8 pixels a cell and 1 at the smaller steps. Picking adds one pixel to it, so a
// changed dot size changes the hit distance too.
int DotHalfWidth(ZoomStep zoom) { return zoom.cell_pixels() >= 8 ? 2 : 1; }

int DotPickRadius(ZoomStep zoom) { return DotHalfWidth(zoom) + 1; }

Selection PickAtZoomedPoint(const Stage& stage, int64_t px, int64_t py, ZoomStep zoom,
                            const MarkerIndex* markers) {
  // From 16 pixels up the distance is measured in map units by PickAtMapPoint. Below that it is
  // measured in pixels of the zoomed picture, because the dots keep a fixed size there.
  if (!zoom.Small()) {
    const MapPoint point = ZoomedPictureToMapPoint(px, py, stage.map_height, zoom);
    return PickAtMapPoint(stage, point.x, point.y, markers);
  }
  // Far-away points are pulled in, so the arithmetic below cannot overflow; no dot is near them.
  constexpr int64_t kBound = int64_t{1} << 40;
  // At 8 pixels a cell the largest map is under 2^35 pixels a side, so a point pulled in to 2^40
  // still lies off the map and selects no cell.
  px = std::clamp(px, -kBound, kBound);
  py = std::clamp(py, -kBound, kBound);
  const int64_t radius = DotPickRadius(zoom);
  const int64_t top_limit = int64_t{stage.map_height} * kCell + kDotTopMargin;
  auto hits = [&](uint32_t x, uint32_t y) {
    // Objects too far above the map have no dot and must not be hit. With 10 rows the limit is
    // 166, so y = 165 can be picked and 166 cannot.
    if (int64_t{y} >= top_limit) return false;
    const PicturePoint p = ZoomedObjectPoint(x, y, stage.map_height, zoom);
    const int64_t dx = p.x - px, dy = p.y - py;
    // The square test comes before the squares are computed: dx can be near 2^40, and its square
    // would overflow 64 bits.
    if (dx < -radius || dx > radius || dy < -radius || dy > radius) return false;
    return dx * dx + dy * dy <= radius * radius;
  };
  std::vector<MarkerKey> near;
  if (markers != nullptr) {
    // The ends are exclusive, hence the + 1. At 8 pixels a cell the radius is 3, so px = 20
    // searches [17, 24), which is [34, 48) in 16-pixel units. The search only narrows the
    // candidates; hits still decides.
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
        // A key holds no position here, so it is read from the stage. A key whose record does not
        // exist gives std::nullopt and is passed over.
        const std::optional<ObjectPoint> p = ObjectPositionOf(stage, kind, MarkerIndexOf(key));
        if (p && hits(p->x, p->y)) {
          hit = MarkerIndexOf(key);
          break;
        }
      }
    }
    // The order of the kinds decides before any distance: a Boss within the radius wins over a Foe
    // right under the pointer.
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
