// The five kinds of stage object, described once: for each its tab, record type, record array of
// the Stage, marker colour and kind catalogue. Whatever handles objects of every kind visits this
// table instead of switching on the kind, so a new kind is one more row here.
#pragma once

#include "document/stage.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace quillmere {

// The object kinds, which are also the indexes of the object tabs.
enum ObjectTab : int {
  kTabNone = -1,  // no tab chosen
  kTabFoe = 0,
  kTabEventPoint = 1,
  kTabSupply = 2,
  kTabBoss = 3,
  kTabSpcobj = 4,
  kTabSubSection3 = 5,  // "Section 4D", listed only
};

// The catalogue that names a kind's `kind` field.
enum class KindCatalogue { kEnemy, kGimmick, kItemKind, kBoss, kSpecialItem };

// One kind of record listed under a tab: its record type and the Stage's array of it. Every record
// of an editable kind has its position in the fields x (pixels from the left edge) and y (pixels
// from the bottom edge).
template <ObjectTab kTab, typename RecordType,
          std::optional<RecordArray<RecordType>> Stage::*kArray>
struct ObjectKind {
  static constexpr ObjectTab tab = kTab;
  using Record = RecordType;
  static std::optional<RecordArray<Record>>& ArrayOf(Stage& stage) { return stage.*kArray; }
  static const std::optional<RecordArray<Record>>& ArrayOf(const Stage& stage) {
    return stage.*kArray;
  }
};

using FoeKind = ObjectKind<kTabFoe, FoeRecord, &Stage::foes>;
using EventPointKind = ObjectKind<kTabEventPoint, EventPointRecord, &Stage::eps>;
using SupplyKind = ObjectKind<kTabSupply, SupplyRecord, &Stage::supplies>;
using BossKind = ObjectKind<kTabBoss, BossRecord, &Stage::bosses>;
using SpcobjKind = ObjectKind<kTabSpcobj, SpcobjRecord, &Stage::spcobjs>;
// Listed under its tab, but neither edited nor drawn.
using SubSection3Kind = ObjectKind<kTabSubSection3, SubSection3Record, &Stage::subsection3>;

// The editable kinds, in tab order.
using ObjectKinds = std::tuple<FoeKind, EventPointKind, SupplyKind, BossKind, SpcobjKind>;
inline constexpr int kObjectKindCount = static_cast<int>(std::tuple_size_v<ObjectKinds>);

// The facts of an editable kind that are values, indexed by its tab.
struct ObjectKindFacts {
  uint32_t marker_colour;  // 0xFFRRGGBB: the marker on the map and the dot of its tab
  KindCatalogue catalogue;
};
inline constexpr std::array<ObjectKindFacts, kObjectKindCount> kObjectKindFacts = {{
    {0xFFFF0000, KindCatalogue::kEnemy},        // foe: red
    {0xFFFFFF00, KindCatalogue::kGimmick},      // event point: yellow
    {0xFF0000FF, KindCatalogue::kItemKind},     // supply: blue
    {0xFFFF00FF, KindCatalogue::kBoss},         // boss: magenta
    {0xFF00FF00, KindCatalogue::kSpecialItem},  // special item: green
}};

// True for the tabs of the editable kinds (0..4).
constexpr bool IsObjectKind(int tab) { return tab >= 0 && tab < kObjectKindCount; }

// The facts of an editable kind's tab, which the caller has checked with IsObjectKind.
constexpr const ObjectKindFacts& FactsOf(ObjectTab tab) {
  return kObjectKindFacts[static_cast<std::size_t>(tab)];
}

// One record of an editable kind; the alternative's index is its ObjectTab.
using ObjectRecord =
    std::variant<FoeRecord, EventPointRecord, SupplyRecord, BossRecord, SpcobjRecord>;

// The ObjectTab of a record: the index of its alternative.
inline ObjectTab ObjectKindOf(const ObjectRecord& record) {
  return static_cast<ObjectTab>(record.index());
}

namespace kinds_detail {

template <typename Kinds, std::size_t... I>
constexpr bool RecordsInTabOrder(std::index_sequence<I...>) {
  return ((std::tuple_element_t<I, Kinds>::tab == static_cast<ObjectTab>(I)) && ...) &&
         ((std::is_same_v<typename std::tuple_element_t<I, Kinds>::Record,
                          std::variant_alternative_t<I, ObjectRecord>>)&&...);
}
static_assert(RecordsInTabOrder<ObjectKinds>(std::make_index_sequence<kObjectKindCount>()));

template <typename Kinds, typename R, typename F, std::size_t... I>
R Visit(int tab, R fallback, F& f, std::index_sequence<I...>) {
  R result = std::move(fallback);
  ((tab == std::tuple_element_t<I, Kinds>::tab
        ? (result = f(std::tuple_element_t<I, Kinds>{}), true)
        : false) ||
   ...);
  return result;
}

template <typename Record, std::size_t I = 0>
constexpr std::size_t IndexOfRecord() {
  if constexpr (std::is_same_v<std::variant_alternative_t<I, ObjectRecord>, Record>) {
    return I;
  } else {
    return IndexOfRecord<Record, I + 1>();
  }
}

}  // namespace kinds_detail

// The editable kind whose records are of type Record.
template <typename Record>
using KindOfRecord = std::tuple_element_t<kinds_detail::IndexOfRecord<Record>(), ObjectKinds>;

// Calls f with every editable kind (FoeKind{}, EventPointKind{}, ...), in tab order.
template <typename F>
void ForEachObjectKind(F&& f) {
  std::apply([&f](auto... kinds) { (f(kinds), ...); }, ObjectKinds{});
}

// Calls f with the editable kind of tab and returns its result; fallback for any other tab.
template <typename R, typename F>
R VisitObjectKind(int tab, R fallback, F&& f) {
  return kinds_detail::Visit<ObjectKinds>(tab, std::move(fallback), f,
                                          std::make_index_sequence<kObjectKindCount>());
}

// The same over every listed kind: the editable ones and SubSection3Kind.
template <typename R, typename F>
R VisitListedKind(int tab, R fallback, F&& f) {
  using Listed = decltype(std::tuple_cat(ObjectKinds{}, std::tuple<SubSection3Kind>{}));
  return kinds_detail::Visit<Listed>(tab, std::move(fallback), f,
                                     std::make_index_sequence<std::tuple_size_v<Listed>>());
}

}  // namespace quillmere
