/*
 * Turns an object record into the texts, lists, selections and check states of its editing dialog,
 * and turns them back into the record. MakeObjectEditorState fills the state, SelectEditorEntry
 * and OnKindChanged keep it in step with the user's choices, and ApplyObjectEditorState writes it
 * out. The state is keyed by control id, and the panel part is driven by each record type's field
 * table, so the code here names no panel field. The kind is the exception to the final write:
 * OnKindChanged puts it into the record at once, so the caller must pass the same working record
 * to both.
 */
#include "objects/object_editor.h"

#include "catalogue/catalogues.h"
#include "catalogue/number_text.h"
#include "document/coordinates.h"
#include "document/object_kinds.h"
#include "document/text_format.h"
#include "fields/record_fields.h"

#include <array>
#include <cinttypes>
#include <span>
#include <utility>

namespace quillmere {

namespace {

// GroupText writes this text and ApplyObjectEditorState compares against it, so both must use this
// one constant for -1 to survive the round trip.
constexpr std::string_view kNoGroup = "無";

std::string Unsigned(uint32_t value) { return Format("%" PRIu32, value); }

// Indexed by the value of ObjectTab, so the order must follow that enum.
constexpr std::array<std::string_view, kObjectKindCount> kCaptionWords = {"怪物", "构件", "补给品",
                                                                          "BOSS", "特殊道具"};

// The kinds whose records belong to a moving group.
bool HasGroup(ObjectTab kind) {
  // The test is whether the record type has a member called group, the same one CommonFieldsOf and
  // ApplyObjectEditorState use; a tab without an editable kind gives false.
  return VisitObjectKind(kind, false, [](auto k) {
    return requires(typename decltype(k)::Record record) { record.group; };
  });
}

// Only -1 means no group. Another negative value shows as its unsigned 32-bit number, -2 as
// 4294967294, which the cast in ApplyObjectEditorState brings back to -2.
std::string GroupText(int32_t group) {
  return group == -1 ? std::string(kNoGroup) : Unsigned(static_cast<uint32_t>(group));
}

// The list's entry whose text equals the list's text, as a drop-down list selects it.
void SelectMatchingEntry(ObjectEditorState& state, int id) {
  // Erased first, so that a text matching no entry leaves no stale selection behind. If several
  // entries have the same text, the first one is selected.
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

// The state is const here, so a missing id can't be created by operator[]; it reads as an empty
// text, and in CheckOf as unticked.
std::string TextOf(const ObjectEditorState& state, int id) {
  const auto text = state.texts.find(id);
  return text == state.texts.end() ? std::string() : text->second;
}

bool CheckOf(const ObjectEditorState& state, int id) {
  const auto check = state.checks.find(id);
  return check != state.checks.end() && check->second;
}

// The fields of the record's type that have a control in its panel, in the panel's order.
template <typename Record>
std::span<const RecordField<Record>* const> PanelFields(const Record&) {
  // The record argument serves only to deduce the type, which lets the visiting lambdas call this
  // without naming it.
  return PanelFieldsOf<Record>();
}

// FillPanelLists: the lists that depend on the kind, emptied (texts included) and refilled. Returns
// their ids in the panel's order.
std::vector<int> FillPanelLists(ObjectEditorState& state, const ObjectRecord& record) {
  std::vector<int> changed;
  std::visit(
      [&](const auto& r) {
        for (const auto* field : PanelFields(r)) {
          // Fields without a list function keep their text; only lists are emptied and reported.
          if (field->panel.items == nullptr) continue;
          const int id = field->panel.control.id;
          state.items[id] = field->panel.items(r);
          state.texts[id].clear();
          changed.push_back(id);
        }
      },
      record);
  return changed;
}

// The field's text or check state as its control shows it.
template <typename Record>
void ShowPanelField(ObjectEditorState& state, const Record& record,
                    const RecordField<Record>& field) {
  ControlValue value = field.panel.show(record, field);
  if (field.panel.kind == PanelControlKind::kCheck) {
    state.checks[field.panel.control.id] = value.checked;
  } else {
    state.texts[field.panel.control.id] = std::move(value.text);
  }
}

void FillPanel(ObjectEditorState& state, const ObjectRecord& record) {
  // The lists come first because filling them clears their texts, which ShowPanelField then
  // writes.
  FillPanelLists(state, record);
  std::visit(
      [&state](const auto& r) {
        for (const auto* field : PanelFields(r)) ShowPanelField(state, r, *field);
      },
      record);
}

// Entry n has the text n, so a pixel's entry number equals its value. In the group list the entry
// put in front shifts this by one: group 3 is entry 4.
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
  state.panel = PanelOf(state.kind);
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
  // A position is split over two controls: x = 37 shows as cell 2 and pixel 5, and the OK step
  // joins them to 37 again.
  state.texts[kEditorXCell] = Unsigned(CellOfPosition(fields.x));
  state.texts[kEditorYCell] = Unsigned(CellOfPosition(fields.y));
  state.texts[kEditorXPixel] = Unsigned(PixelInCell(fields.x));
  state.texts[kEditorYPixel] = Unsigned(PixelInCell(fields.y));
  state.texts[kEditorGroupList] = GroupText(fields.group);

  FillPanel(state, record);

  // Needs both the entries and the texts set above, since the selection is found by comparing
  // them.
  for (int id : {kEditorKindList, kEditorXPixel, kEditorYPixel, kEditorGroupList}) {
    SelectMatchingEntry(state, id);
  }
  return state;
}

bool SelectEditorEntry(ObjectEditorState& state, int id, int entry) {
  const auto items = state.items.find(id);
  // All checks come before the first write, so a refused entry leaves selection and text agreeing
  // with each other.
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
  // Read before kind_text is moved from on the next line. Cutting at the blank leaves just the
  // number in front of a label: "3 - name" gives 3.
  const uint32_t kind = ReadDecimal(CutAtBlank(kind_text));
  state.texts[kEditorKindList] = std::move(kind_text);
  SelectMatchingEntry(state, kEditorKindList);

  // Must precede the refill, because the list functions take the record and may choose entries by
  // its kind.
  std::visit([kind](auto& r) { r.kind = kind; }, record);

  std::vector<int> changed = FillPanelLists(state, record);
  // Runs after the refill, which emptied the list texts; the other way round, the texts of the
  // zeroed fields would be lost.
  std::visit(
      [&state](auto& r) {
        for (const auto* field : PanelFields(r)) {
          if (!field->panel.zero_on_new_kind) continue;
          SetWord(r, *field, 0);
          ShowPanelField(state, r, *field);
        }
      },
      record);
  return changed;
}

bool ApplyObjectEditorState(const ObjectEditorState& state, ObjectRecord& record) {
  // Checked before anything is written: the state's panel ids belong to another kind's fields if
  // the alternatives differ.
  if (ObjectKindOf(record) != state.kind) return false;

  const uint32_t x_cell = ReadDecimal(TextOf(state, kEditorXCell));
  const uint32_t x_pixel = ReadDecimal(TextOf(state, kEditorXPixel));
  const uint32_t y_cell = ReadDecimal(TextOf(state, kEditorYCell));
  const uint32_t y_pixel = ReadDecimal(TextOf(state, kEditorYPixel));
  const uint32_t x = PositionOfCell(x_cell, x_pixel);
  const uint32_t y = PositionOfCell(y_cell, y_pixel);
  const std::string group_text = TextOf(state, kEditorGroupList);
  const int32_t group = group_text == kNoGroup ? -1 : static_cast<int32_t>(ReadDecimal(group_text));

  std::visit(
      [&](auto& r) {
        r.x = x;
        r.y = y;
        // Kinds without the member skip this at compile time, so the -1 shown for them is never
        // stored.
        if constexpr (requires { r.group; }) r.group = group;
      },
      record);

  std::visit(
      [&state](auto& r) {
        for (const auto* field : PanelFields(r)) {
          const int id = field->panel.control.id;
          const ControlValue shown{TextOf(state, id), CheckOf(state, id)};
          // The field's present word goes in along with the control's value, so that read can
          // return it unchanged when the text is refused or a ticked flag is already non-zero.
          SetWord(r, *field, field->panel.read(shown, WordOf(r, *field)));
        }
      },
      record);
  return true;
}

}  // namespace quillmere
