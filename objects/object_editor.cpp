#include "objects/object_editor.h"

#include "catalogue/catalogues.h"
#include "catalogue/number_text.h"
#include "document/object_kinds.h"
#include "document/text_format.h"
#include "objects/object_table.h"

#include <array>
#include <cinttypes>
#include <utility>

namespace quillmere {

namespace {

constexpr std::string_view kNoGroup = "無";

std::string Unsigned(uint32_t value) { return Format("%" PRIu32, value); }

std::string HexField(uint32_t value) { return Format("0x%08" PRIX32, value); }

constexpr std::array<int, kObjectKindCount> kPanels = {kFoePanel, kEventPointPanel, kSupplyPanel,
                                                       kBossPanel, kSpcobjPanel};
constexpr std::array<std::string_view, kObjectKindCount> kCaptionWords = {"怪物", "构件", "补给品",
                                                                          "BOSS", "特殊道具"};

// The kinds whose records belong to a moving group.
bool HasGroup(ObjectTab kind) {
  return VisitObjectKind(kind, false, [](auto k) {
    return requires(typename decltype(k)::Record record) { record.group; };
  });
}

std::string GroupText(int32_t group) {
  return group == -1 ? std::string(kNoGroup) : Unsigned(static_cast<uint32_t>(group));
}

// The list's entry whose text equals the list's text, as a drop-down list selects it.
void SelectMatchingEntry(ObjectEditorState& state, int id) {
  state.selected.erase(id);
  const auto items = state.items.find(id);
  if (items == state.items.end()) return;
  const std::string& text = state.texts[id];
  for (std::size_t i = 0; i < items->second.size(); ++i) {
    if (items->second[i] == text) {
      state.selected[id] = static_cast<int>(i);
      return;
    }
  }
}

std::string TextOf(const ObjectEditorState& state, int id) {
  const auto text = state.texts.find(id);
  return text == state.texts.end() ? std::string() : text->second;
}

bool CheckOf(const ObjectEditorState& state, int id) {
  const auto check = state.checks.find(id);
  return check != state.checks.end() && check->second;
}

// A panel field read back with ParseFieldText; a refused text keeps the field's value.
template <typename Field>
void ReadField(const ObjectEditorState& state, int id, Field& field) {
  if (const auto value = ParseFieldText(TextOf(state, id))) field = static_cast<Field>(*value);
}

// A flag shows ticked for every non-zero value; keeping that value when the box stays ticked leaves
// flags other than 1 intact.
void ReadFlag(const ObjectEditorState& state, int id, uint32_t& flag) {
  if (!CheckOf(state, id)) {
    flag = 0;
  } else if (flag == 0) {
    flag = 1;
  }
}

// FillPanelLists: the lists that depend on the kind, emptied (texts included) and refilled.
std::vector<int> FillPanelLists(ObjectEditorState& state, const ObjectRecord& record) {
  if (std::holds_alternative<FoeRecord>(record)) {
    for (int id : {kFoeSizeEx, kFoeSize}) {
      state.items[id] = EditorSizeItems();
      state.texts[id].clear();
    }
    return {kFoeSize, kFoeSizeEx};
  }
  if (const auto* supply = std::get_if<SupplyRecord>(&record)) {
    state.items[kSupplyMovement] = EditorMovementItems();
    state.items[kSupplyVariant] = EditorVariantItems(supply->kind);
    state.texts[kSupplyMovement].clear();
    state.texts[kSupplyVariant].clear();
    return {kSupplyMovement, kSupplyVariant};
  }
  return {};
}

void FillPanel(ObjectEditorState& state, const ObjectRecord& record) {
  FillPanelLists(state, record);
  if (const auto* foe = std::get_if<FoeRecord>(&record)) {
    state.checks[kFoeSuperAbility] = foe->has_super_ability != 0;
    state.texts[kFoeBehaviourSet] = Unsigned(static_cast<uint32_t>(foe->behaviour_set));
    state.texts[kFoeX8] = Unsigned(foe->x8);
    state.texts[kFoeXC] = Unsigned(foe->xC);
    state.texts[kFoeSize] = CatalogueLabel(foe->size, SizeCatalogue::Lookup(foe->size));
    state.texts[kFoeSizeEx] = CatalogueLabel(foe->size_ex, SizeCatalogue::Lookup(foe->size_ex));
  } else if (const auto* event_point = std::get_if<EventPointRecord>(&record)) {
    const auto words = RecordToWords(*event_point);
    // Words 3 to 15 are 0x0C to 0x3C.
    for (std::size_t w = 0; w < kEventPointWords.size(); ++w) {
      state.texts[kEventPointWords[w]] = HexField(words[w + 3]);
    }
  } else if (const auto* supply = std::get_if<SupplyRecord>(&record)) {
    state.texts[kSupplyMovement] =
        CatalogueLabel(supply->movement, MovementCatalogue::Lookup(supply->movement));
    state.texts[kSupplyVariant] = SupplyVariantLabel(supply->kind, supply->variant);
  } else if (const auto* boss = std::get_if<BossRecord>(&record)) {
    state.texts[kBossX4] = HexField(boss->x4);
    state.texts[kBossX8] = HexField(boss->x8);
    state.texts[kBossXC] = HexField(boss->xC);
    state.texts[kBossX1C] = HexField(boss->x1C);
    state.checks[kBossSuperAbility] = boss->has_super_ability != 0;
  } else if (const auto* spcobj = std::get_if<SpcobjRecord>(&record)) {
    state.checks[kSpcobjCanReappear] = spcobj->can_reappear != 0;
    state.texts[kSpcobjSerial] = Unsigned(static_cast<uint32_t>(spcobj->serial));
  }
}

std::vector<std::string> NumberItems() {
  std::vector<std::string> items;
  for (uint32_t n = 0; n < 16; ++n) items.push_back(Unsigned(n));
  return items;
}

struct CommonFields {
  uint32_t kind = 0;
  uint32_t x = 0;
  uint32_t y = 0;
  int32_t group = -1;  // -1 also for the kinds without a group
};

CommonFields CommonFieldsOf(const ObjectRecord& record) {
  return std::visit(
      [](const auto& r) {
        CommonFields fields{r.kind, r.x, r.y, -1};
        if constexpr (requires { r.group; }) fields.group = r.group;
        return fields;
      },
      record);
}

}  // namespace

ObjectEditorState MakeObjectEditorState(bool is_new, int index, const ObjectRecord& record) {
  ObjectEditorState state;
  state.kind = ObjectKindOf(record);
  state.panel = kPanels[static_cast<std::size_t>(state.kind)];
  state.group_enabled = HasGroup(state.kind);

  state.caption = std::string(is_new ? "新建" : "编辑");
  state.caption += kCaptionWords[static_cast<std::size_t>(state.kind)];
  state.caption += Format("%d", index);

  state.items[kEditorGroupList] = NumberItems();
  state.items[kEditorGroupList].insert(state.items[kEditorGroupList].begin(),
                                       std::string(kNoGroup));
  state.items[kEditorXPixel] = NumberItems();
  state.items[kEditorYPixel] = NumberItems();
  state.items[kEditorKindList] = EditorKindItems(state.kind);

  const CommonFields fields = CommonFieldsOf(record);
  state.texts[kEditorKindList] = KindLabel(state.kind, fields.kind);
  state.texts[kEditorXCell] = Unsigned(fields.x >> 4);
  state.texts[kEditorYCell] = Unsigned(fields.y >> 4);
  state.texts[kEditorXPixel] = Unsigned(fields.x & 0xFu);
  state.texts[kEditorYPixel] = Unsigned(fields.y & 0xFu);
  state.texts[kEditorGroupList] = GroupText(fields.group);

  FillPanel(state, record);

  for (int id : {kEditorKindList, kEditorXPixel, kEditorYPixel, kEditorGroupList}) {
    SelectMatchingEntry(state, id);
  }
  return state;
}

bool SelectEditorEntry(ObjectEditorState& state, int id, int entry) {
  const auto items = state.items.find(id);
  if (items == state.items.end() || entry < 0 ||
      static_cast<std::size_t>(entry) >= items->second.size()) {
    return false;
  }
  state.selected[id] = entry;
  state.texts[id] = items->second[static_cast<std::size_t>(entry)];
  return true;
}

std::vector<int> OnKindChanged(ObjectEditorState& state, ObjectRecord& record,
                               std::string kind_text) {
  if (ObjectKindOf(record) != state.kind) return {};
  const uint32_t kind = ReadDecimal(CutAtBlank(kind_text));
  state.texts[kEditorKindList] = std::move(kind_text);
  SelectMatchingEntry(state, kEditorKindList);

  std::visit([kind](auto& r) { r.kind = kind; }, record);

  std::vector<int> changed = FillPanelLists(state, record);
  if (auto* supply = std::get_if<SupplyRecord>(&record)) {
    supply->movement = 0;
    supply->variant = 0;
    state.texts[kSupplyMovement] = CatalogueLabel(0, MovementCatalogue::Lookup(0));
    state.texts[kSupplyVariant] = SupplyVariantLabel(kind, 0);
  }
  return changed;
}

bool ApplyObjectEditorState(const ObjectEditorState& state, ObjectRecord& record) {
  if (ObjectKindOf(record) != state.kind) return false;

  const uint32_t x_cell = ReadDecimal(TextOf(state, kEditorXCell));
  const uint32_t x_pixel = ReadDecimal(TextOf(state, kEditorXPixel));
  const uint32_t y_cell = ReadDecimal(TextOf(state, kEditorYCell));
  const uint32_t y_pixel = ReadDecimal(TextOf(state, kEditorYPixel));
  const uint32_t x = x_pixel | (x_cell << 4);
  const uint32_t y = y_pixel | (y_cell << 4);
  const std::string group_text = TextOf(state, kEditorGroupList);
  const int32_t group = group_text == kNoGroup ? -1 : static_cast<int32_t>(ReadDecimal(group_text));

  std::visit(
      [&](auto& r) {
        r.x = x;
        r.y = y;
        if constexpr (requires { r.group; }) r.group = group;
      },
      record);

  if (auto* foe = std::get_if<FoeRecord>(&record)) {
    ReadField(state, kFoeBehaviourSet, foe->behaviour_set);
    ReadFlag(state, kFoeSuperAbility, foe->has_super_ability);
    ReadField(state, kFoeX8, foe->x8);
    ReadField(state, kFoeXC, foe->xC);
    ReadField(state, kFoeSize, foe->size);
    ReadField(state, kFoeSizeEx, foe->size_ex);
  } else if (auto* event_point = std::get_if<EventPointRecord>(&record)) {
    auto words = RecordToWords(*event_point);
    for (std::size_t w = 0; w < kEventPointWords.size(); ++w) {
      ReadField(state, kEventPointWords[w], words[w + 3]);
    }
    *event_point = RecordFromWords<EventPointRecord>(words);
  } else if (auto* supply = std::get_if<SupplyRecord>(&record)) {
    ReadField(state, kSupplyMovement, supply->movement);
    ReadField(state, kSupplyVariant, supply->variant);
  } else if (auto* boss = std::get_if<BossRecord>(&record)) {
    ReadField(state, kBossX4, boss->x4);
    ReadField(state, kBossX8, boss->x8);
    ReadField(state, kBossXC, boss->xC);
    ReadFlag(state, kBossSuperAbility, boss->has_super_ability);
    ReadField(state, kBossX1C, boss->x1C);
  } else if (auto* spcobj = std::get_if<SpcobjRecord>(&record)) {
    ReadField(state, kSpcobjSerial, spcobj->serial);
    ReadFlag(state, kSpcobjCanReappear, spcobj->can_reappear);
  }
  return true;
}

}  // namespace quillmere
