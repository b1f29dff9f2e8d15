#include "objects/object_table.h"

#include "catalogue/catalogues.h"
#include "document/object_kinds.h"
#include "document/text_format.h"

#include <array>
#include <cinttypes>

namespace quillmere {

namespace {

constexpr int kIndexWidth = 48;
constexpr int kWideWidth = 108;
constexpr int kNarrowWidth = 72;

std::string Unsigned(uint64_t value) { return Format("%" PRIu64, value); }

std::string Signed(int32_t value) { return Format("%" PRId32, value); }

std::string HexWord(uint32_t value) { return Format("%08" PRIX32, value); }

// Empty for -1 (no group), else the signed value.
std::string GroupText(int32_t group) { return group == -1 ? std::string() : Signed(group); }

std::string FlagMark(uint32_t flag) { return flag != 0 ? "√" : ""; }

// The headers of opaque words, named after their offsets: "x0", "x4", ..., "x40".
std::string OffsetHeader(uint32_t offset) { return Format("x%" PRIX32, offset); }

std::vector<std::string> RecordTexts(const FoeRecord& r) {
  return {KindLabel(kTabFoe, r.kind),
          PositionLabel(r.x, r.y),
          Signed(r.behaviour_set),
          HexWord(r.x8),
          HexWord(r.xC),
          CatalogueLabel(r.size, SizeCatalogue::Lookup(r.size)),
          CatalogueLabel(r.size_ex, SizeCatalogue::Lookup(r.size_ex)),
          GroupText(r.group),
          FlagMark(r.has_super_ability)};
}

std::vector<std::string> RecordTexts(const EventPointRecord& r) {
  std::vector<std::string> texts = {KindLabel(kTabEventPoint, r.kind), PositionLabel(r.x, r.y)};
  const auto words = RecordToWords(r);
  // Words 3 to 15 are the opaque words "xC" to "x3C".
  for (std::size_t w = 3; w < words.size(); ++w) texts.push_back(HexWord(words[w]));
  return texts;
}

std::vector<std::string> RecordTexts(const SupplyRecord& r) {
  return {KindLabel(kTabSupply, r.kind), PositionLabel(r.x, r.y),
          CatalogueLabel(r.movement, MovementCatalogue::Lookup(r.movement)),
          SupplyVariantLabel(r.kind, r.variant), GroupText(r.group)};
}

std::vector<std::string> RecordTexts(const BossRecord& r) {
  return {KindLabel(kTabBoss, r.kind),
          PositionLabel(r.x, r.y),
          HexWord(r.x4),
          HexWord(r.x8),
          HexWord(r.xC),
          FlagMark(r.has_super_ability),
          HexWord(r.x1C)};
}

std::vector<std::string> RecordTexts(const SpcobjRecord& r) {
  // The special item's group has no empty form for -1.
  return {KindLabel(kTabSpcobj, r.kind), PositionLabel(r.x, r.y), Signed(r.serial), Signed(r.group),
          FlagMark(r.can_reappear)};
}

std::vector<std::string> RecordTexts(const SubSection3Record& r) {
  std::vector<std::string> texts;
  for (uint32_t word : RecordToWords(r)) texts.push_back(HexWord(word));
  return texts;
}

template <typename Record>
std::vector<std::string> RowOf(const std::optional<std::vector<Record>>& records,
                               std::size_t index) {
  if (!records || index >= records->size()) return {};
  std::vector<std::string> row = {Unsigned(index)};
  for (std::string& text : RecordTexts((*records)[index])) row.push_back(std::move(text));
  return row;
}

std::vector<ObjectColumn> ColumnsOf(FoeKind) {
  return {{"番号", kIndexWidth},        {"種類", kWideWidth},       {"座標", kWideWidth},
          {"行为集", kNarrowWidth},     {"x8", kNarrowWidth},       {"xC", kNarrowWidth},
          {"大きさ亜空", kNarrowWidth}, {"大きさEX", kNarrowWidth}, {"关联运动组", kNarrowWidth},
          {"超级能力", kNarrowWidth}};
}

std::vector<ObjectColumn> ColumnsOf(EventPointKind) {
  std::vector<ObjectColumn> columns = {
      {"番号", kIndexWidth}, {"種類", kWideWidth}, {"座標", kWideWidth}};
  for (uint32_t offset = 0x0C; offset <= 0x3C; offset += 4) {
    columns.push_back({OffsetHeader(offset), kNarrowWidth});
  }
  return columns;
}

std::vector<ObjectColumn> ColumnsOf(SupplyKind) {
  return {{"番号", kIndexWidth}, {"種類", kWideWidth},    {"座標", kWideWidth},
          {"状態", kWideWidth},  {"種類2", kNarrowWidth}, {"关联运动组", kNarrowWidth}};
}

std::vector<ObjectColumn> ColumnsOf(BossKind) {
  return {{"番号", kIndexWidth},      {"種類", kWideWidth}, {"座標", kWideWidth},
          {"x4", kNarrowWidth},       {"x8", kNarrowWidth}, {"xC", kNarrowWidth},
          {"超级能力", kNarrowWidth}, {"x1C", kNarrowWidth}};
}

std::vector<ObjectColumn> ColumnsOf(SpcobjKind) {
  return {{"番号", kIndexWidth},        {"種類", kWideWidth},         {"座標", kWideWidth},
          {"运行时序号", kNarrowWidth}, {"关联运动组", kNarrowWidth}, {"可重新出现", kNarrowWidth}};
}

std::vector<ObjectColumn> ColumnsOf(SubSection3Kind) {
  std::vector<ObjectColumn> columns = {{"番号", 36}};
  for (uint32_t offset = 0; offset <= 0x40; offset += 4) {
    columns.push_back({OffsetHeader(offset), kNarrowWidth});
  }
  return columns;
}

}  // namespace

std::vector<ObjectColumn> ObjectColumns(ObjectTab tab) {
  return VisitListedKind(tab, std::vector<ObjectColumn>(),
                         [](auto kind) { return ColumnsOf(kind); });
}

std::size_t ObjectCount(const Stage& stage, ObjectTab tab) {
  return VisitListedKind(tab, std::size_t{0}, [&](auto kind) -> std::size_t {
    const auto& records = kind.ArrayOf(stage);
    return records ? records->size() : 0;
  });
}

bool ObjectArrayPresent(const Stage& stage, ObjectTab tab) {
  return VisitListedKind(tab, false, [&](auto kind) { return kind.ArrayOf(stage).has_value(); });
}

std::vector<std::string> ObjectRowTexts(const Stage& stage, ObjectTab tab, std::size_t index) {
  return VisitListedKind(tab, std::vector<std::string>(),
                         [&](auto kind) { return RowOf(kind.ArrayOf(stage), index); });
}

int SupplyIconIndex(uint32_t kind) { return kind > 10 ? 11 : static_cast<int>(kind); }

std::string PositionLabel(uint32_t x, uint32_t y) {
  return Format("(%" PRIu32 "+%" PRIX32 ",%" PRIu32 "+%" PRIX32 ")", x >> 4, x & 0xFu, y >> 4,
                y & 0xFu);
}

std::string SupplyVariantLabel(uint32_t kind, uint32_t variant) {
  return CatalogueLabel(variant, ItemVariantCatalogue::Lookup(kind, variant));
}

}  // namespace quillmere
