#include "objects/object_edits.h"

#include "document/selection.h"
#include "objects/tab_arrays.h"

#include <utility>
#include <vector>

namespace quillmere {

namespace {

template <typename Record>
std::optional<std::vector<Record>>& ArrayFor(Stage& stage);
template <>
std::optional<std::vector<FoeRecord>>& ArrayFor<FoeRecord>(Stage& stage) {
  return stage.foes;
}
template <>
std::optional<std::vector<EventPointRecord>>& ArrayFor<EventPointRecord>(Stage& stage) {
  return stage.eps;
}
template <>
std::optional<std::vector<SupplyRecord>>& ArrayFor<SupplyRecord>(Stage& stage) {
  return stage.supplies;
}
template <>
std::optional<std::vector<BossRecord>>& ArrayFor<BossRecord>(Stage& stage) {
  return stage.bosses;
}
template <>
std::optional<std::vector<SpcobjRecord>>& ArrayFor<SpcobjRecord>(Stage& stage) {
  return stage.spcobjs;
}

}  // namespace

bool SwapObjects(Stage& stage, int tab, std::size_t i, std::size_t j) {
  return WithTabArray<false>(stage, tab, false, [&](auto& records) {
    if (!records || i >= records->size() || j >= records->size()) return false;
    std::swap((*records)[i], (*records)[j]);
    return true;
  });
}

void AppendObject(Stage& stage, const ObjectRecord& record) {
  std::visit(
      [&](const auto& r) {
        auto& records = ArrayFor<std::decay_t<decltype(r)>>(stage);
        if (!records) records.emplace();
        records->push_back(r);
      },
      record);
}

bool DeleteObject(Stage& stage, int tab, std::size_t index) {
  return WithTabArray<false>(stage, tab, false, [&](auto& records) {
    if (!records || index >= records->size()) return false;
    records->erase(records->begin() + static_cast<std::ptrdiff_t>(index));
    return true;
  });
}

std::optional<ObjectRecord> GetObject(const Stage& stage, int tab, std::size_t index) {
  return WithTabArray<false>(stage, tab, std::optional<ObjectRecord>(),
                             [&](const auto& records) -> std::optional<ObjectRecord> {
                               if (!records || index >= records->size()) return std::nullopt;
                               return ObjectRecord((*records)[index]);
                             });
}

bool SetObject(Stage& stage, std::size_t index, const ObjectRecord& record) {
  return std::visit(
      [&](const auto& r) {
        auto& records = ArrayFor<std::decay_t<decltype(r)>>(stage);
        if (!records || index >= records->size()) return false;
        (*records)[index] = r;
        return true;
      },
      record);
}

std::optional<ObjectRecord> PresetObject(int tab, uint32_t x, uint32_t y) {
  // Every field but the position is 0, except where a kind presets one.
  const auto at = [x, y](auto record) {
    record.x = x;
    record.y = y;
    return std::optional<ObjectRecord>(record);
  };
  switch (tab) {
    case kTabFoe: {
      FoeRecord foe;
      foe.group = -1;
      return at(foe);
    }
    case kTabEventPoint:
      return at(EventPointRecord{});
    case kTabSupply: {
      SupplyRecord supply;
      supply.group = -1;
      return at(supply);
    }
    case kTabBoss:
      return at(BossRecord{});
    case kTabSpcobj: {
      SpcobjRecord spcobj;
      spcobj.kind = 1;
      spcobj.group = -1;
      return at(spcobj);
    }
    default:
      return std::nullopt;
  }
}

DefaultPosition DefaultAddPosition(uint32_t map_height, int hpos, int vpos, int view_width,
                                   int view_height) {
  // Every term is taken modulo 2^32 (unsigned arithmetic), so a huge map height wraps instead of
  // overflowing.
  DefaultPosition position;
  position.x = static_cast<uint32_t>(hpos) + static_cast<uint32_t>(view_width / 2);
  position.y =
      map_height * 16u - static_cast<uint32_t>(view_height / 2) - static_cast<uint32_t>(vpos) - 16u;
  return position;
}

}  // namespace quillmere
