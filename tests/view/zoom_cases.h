// Random small stages with every kind of content, and parts of their pictures at a zoom step, for
// the tests of the zoomed drawing, picking and the kept overview.
#pragma once

#include "document/selection.h"
#include "document/stage.h"
#include "resources/resources.h"
#include "view/map_renderer.h"
#include "view/overlay.h"
#include "view/surface.h"
#include "view/zoom_step.h"
#include "view/zoomed_renderer.h"

#include <algorithm>
#include <cstdint>
#include <random>

namespace quillmere::testing_zoom {

inline const Resources& SharedResources() {
  static const Resources resources;
  return resources;
}

struct ZoomCase {
  Stage stage;
  DisplayOptions options;
  Selection selection;
  Overlay overlay = Overlay::kNone;
  ZoomStep zoom;
  int64_t width = 0, height = 0;                     // the whole picture at the step
  int64_t left = 0, top = 0, right = 0, bottom = 0;  // a part of it
};

// Cells of every terrain row and shape (some unknown), flag bits, appearance layers with empty
// cells, boxes of every kind (some without a sprite), grids now and then shorter than the map,
// banks near and far, and objects of every kind in the map, beyond it and crowded together.
inline Stage MakeZoomStage(std::mt19937& random) {
  auto below = [&](uint32_t n) { return n ? static_cast<uint32_t>(random() % n) : 0u; };
  Stage s;
  s.map_width = 1 + below(20);
  s.map_height = 1 + below(14);
  const std::size_t cells = std::size_t{s.map_width} * s.map_height;
  constexpr uint32_t kTerrains[] = {0x00, 0x20, 0x02, 0x08, 0x04, 0x0C,
                                    0x10, 0x18, 0x22, 0x40, 0x07};
  if (below(10) != 0) {
    s.map_cells.emplace(below(6) == 0 ? below(static_cast<uint32_t>(cells) + 1) : cells);
    for (uint32_t& v : *s.map_cells) {
      v = below(56) << 24 | kTerrains[below(11)] << 16 | (below(2) ? below(0x10000) : 0);
    }
  }
  for (SubMap& m : s.submaps) {
    m.width = s.map_width;
    m.height = s.map_height;
    m.cells.emplace(below(6) == 0 ? below(static_cast<uint32_t>(cells) + 1) : cells);
    for (uint32_t& v : *m.cells) {
      v = below(3) == 0 ? kEmptyAppearance : static_cast<uint32_t>(random());
    }
  }
  s.epmap_width = s.map_width;
  s.epmap_height = s.map_height;
  if (below(6) != 0) {
    s.epmap_cells.emplace(below(6) == 0 ? below(static_cast<uint32_t>(cells) + 1) : cells, kNoBox);
    for (uint16_t& k : *s.epmap_cells) {
      if (below(3) == 0) k = static_cast<uint16_t>(below(6) == 0 ? random() : below(56));
    }
  }
  for (int b = 0; b < 16; ++b) {
    if (below(4) != 0) continue;
    s.bank_offsets[b] = 1;
    s.banks[b] = BankHeader{static_cast<uint16_t>(below(24)),
                            static_cast<uint16_t>(below(18)),
                            static_cast<uint16_t>(below(8)),
                            static_cast<uint16_t>(below(8)),
                            below(3),
                            0,
                            0,
                            0};
    s.bank_data[b].emplace(below(6));
    for (BankEntry& e : *s.bank_data[b]) {
      auto offset = [&] { return static_cast<uint8_t>(below(10) == 0 ? below(256) : below(8)); };
      e = {offset(), offset(), static_cast<uint8_t>(below(64)), static_cast<uint8_t>(below(256))};
    }
  }
  const uint32_t right = s.map_width * 16, top = s.map_height * 16;
  auto pos = [&](uint32_t extent) {
    switch (below(12)) {
      case 0:
        return static_cast<uint32_t>(random());  // anywhere
      case 1:
        return extent + below(80);  // just beyond the map
      default:
        return below(extent + 1);
    }
  };
  const uint32_t crowd_x = below(right + 1), crowd_y = below(top + 1);
  auto fill = [&](auto& records) {
    if (below(6) == 0) return;
    records.emplace(below(12));
    for (auto& r : *records) {
      const bool crowded = below(3) == 0;
      r.x = crowded ? crowd_x + below(20) : pos(right);
      r.y = crowded ? crowd_y + below(20) : pos(top);
    }
  };
  fill(s.foes);
  fill(s.eps);
  fill(s.supplies);
  fill(s.bosses);
  fill(s.spcobjs);
  return s;
}

inline ZoomCase MakeZoomCase(std::mt19937& random, int zoom_index = -1) {
  auto below = [&](uint32_t n) { return n ? static_cast<uint32_t>(random() % n) : 0u; };
  ZoomCase zc;
  zc.stage = MakeZoomStage(random);
  const Stage& s = zc.stage;
  zc.options = {below(2) == 0, below(4) != 0, below(4) != 0, below(4) != 0};
  zc.overlay = below(3) == 0 ? static_cast<Overlay>(1 + below(4)) : Overlay::kNone;
  zc.zoom = zoom_index >= 0 ? ZoomStep::FromIndex(zoom_index)
                            : ZoomStep::FromIndex(static_cast<int>(below(ZoomStep::kCount)));
  zc.selection.selection_mode = static_cast<SelectionMode>(below(3));
  zc.selection.selected_cell_x = below(s.map_width);
  zc.selection.selected_cell_y = below(s.map_height);
  zc.selection.selected_object_kind = static_cast<ObjectTab>(below(5));
  zc.selection.selected_object_index = static_cast<int>(below(12));
  const BufferSize size =
      ZoomedPictureSize(s, static_cast<int>(below(3) == 0 ? below(400) : 0),
                        static_cast<int>(below(3) == 0 ? below(300) : 0), zc.zoom);
  zc.width = std::max<int64_t>(size.width, 1);
  zc.height = std::max<int64_t>(size.height, 1);
  zc.left = below(static_cast<uint32_t>(zc.width));
  zc.top = below(static_cast<uint32_t>(zc.height));
  zc.right = zc.left + 1 + below(static_cast<uint32_t>(zc.width - zc.left));
  zc.bottom = zc.top + 1 + below(static_cast<uint32_t>(zc.height - zc.top));
  return zc;
}

inline ZoomedSource SourceOf(const ZoomCase& zc, const MarkerIndex* markers = nullptr) {
  return ZoomedSource{
      zc.stage, zc.options, zc.selection, SharedResources(), SharedResources().tile_means,
      markers,  zc.zoom,    zc.overlay};
}

// The whole picture of a case at its step, drawn in one piece.
inline Surface WholePicture(const ZoomCase& zc, const MarkerIndex* markers = nullptr) {
  Surface whole(static_cast<int>(zc.width), static_cast<int>(zc.height), MakeRgb(1, 2, 3));
  DrawZoomedPart(SourceOf(zc, markers), whole);
  return whole;
}

}  // namespace quillmere::testing_zoom
