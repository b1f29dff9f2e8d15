// The field tables: every word of a record named once, the list's columns on the fields they show,
// the panels' controls unique and each field's shown text read back as the same bits.
#include "fields/record_fields.h"

#include "catalogue/catalogues.h"
#include "fields/editor_controls.h"
#include "fields/field_texts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace quillmere {
namespace {

// --- Every word once -----------------------------------------------------------------------------

template <typename Record>
class EveryRecord : public ::testing::Test {};
using AllRecords = ::testing::Types<StageHeader, BossRecord, SpcobjRecord, SubSection3Record,
                                    FoeRecord, BgmBlock, EventPointRecord, SupplyRecord, Obj2Item>;
TYPED_TEST_SUITE(EveryRecord, AllRecords);

TYPED_TEST(EveryRecord, NamesEachWordOnceInFileOrder) {
  using Record = TypeParam;
  const auto fields = FieldsOf<Record>();
  ASSERT_EQ(fields.size(), kRecordWords<Record>);
  std::set<std::string> names;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const RecordField<Record>& field = fields[i];
    SCOPED_TRACE(field.name);
    EXPECT_NE(field.unsigned_word == nullptr, field.signed_word == nullptr);
    EXPECT_TRUE(names.insert(field.name).second) << "named twice";
    // The field's row reaches word i of the record and no other.
    Record record{};
    SetWord(record, field, 0x89ABCDEFu);
    const auto words = RecordToWords(record);
    for (std::size_t w = 0; w < words.size(); ++w) {
      EXPECT_EQ(words[w], w == i ? 0x89ABCDEFu : 0u) << "word " << w;
    }
    EXPECT_EQ(WordOf(record, field), 0x89ABCDEFu);
  }
}

// --- The list's columns --------------------------------------------------------------------------

struct Column {
  std::string field;  // the field whose row holds the column
  std::string header;
  int width;
};

// The object list's columns after the row number, per tab.
std::map<int, std::vector<Column>> ListColumnsByTab() {
  std::vector<Column> event_point = {{"kind", "種類", 108}, {"x", "座標", 108}};
  for (const char* word :
       {"xC", "x10", "x14", "x18", "x1C", "x20", "x24", "x28", "x2C", "x30", "x34", "x38", "x3C"}) {
    event_point.push_back({word, word, 72});
  }
  std::vector<Column> subsection3;
  for (const char* word : {"x0", "x4", "x8", "xC", "x10", "x14", "x18", "x1C", "x20", "x24", "x28",
                           "x2C", "x30", "x34", "x38", "x3C", "x40"}) {
    subsection3.push_back({word, word, 72});
  }
  return {
      {kTabFoe,
       {{"kind", "種類", 108},
        {"x", "座標", 108},
        {"behaviour_set", "行为集", 72},
        {"x8", "x8", 72},
        {"xC", "xC", 72},
        {"size", "大きさ亜空", 72},
        {"size_ex", "大きさEX", 72},
        {"group", "关联运动组", 72},
        {"has_super_ability", "超级能力", 72}}},
      {kTabEventPoint, event_point},
      {kTabSupply,
       {{"kind", "種類", 108},
        {"x", "座標", 108},
        {"movement", "状態", 108},
        {"variant", "種類2", 72},
        {"group", "关联运动组", 72}}},
      {kTabBoss,
       {{"kind", "種類", 108},
        {"x", "座標", 108},
        {"x4", "x4", 72},
        {"x8", "x8", 72},
        {"xC", "xC", 72},
        {"has_super_ability", "超级能力", 72},
        {"x1C", "x1C", 72}}},
      {kTabSpcobj,
       {{"kind", "種類", 108},
        {"x", "座標", 108},
        {"serial", "运行时序号", 72},
        {"group", "关联运动组", 72},
        {"can_reappear", "可重新出现", 72}}},
      {kTabSubSection3, subsection3},
  };
}

template <typename Kind>
std::vector<Column> ColumnsOfTable() {
  using Record = typename Kind::Record;
  std::vector<Column> columns;
  int place = 0;
  for (const RecordField<Record>* field : ListColumnsOf<Record>()) {
    EXPECT_EQ(field->column.place, ++place) << field->name;
    EXPECT_NE(field->column.text, nullptr) << field->name;
    columns.push_back({field->name, field->column.header, field->column.width});
  }
  return columns;
}

auto Tie(const Column& c) { return std::tie(c.field, c.header, c.width); }

TEST(RecordFields, ListColumnsSitOnTheFieldsTheyShow) {
  const auto expected = ListColumnsByTab();
  for (int tab = 0; tab <= kTabSubSection3; ++tab) {
    SCOPED_TRACE(tab);
    const std::vector<Column> columns = VisitListedKind(
        tab, std::vector<Column>(), [](auto kind) { return ColumnsOfTable<decltype(kind)>(); });
    const std::vector<Column>& want = expected.at(tab);
    ASSERT_EQ(columns.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(Tie(columns[i]), Tie(want[i])) << "column " << i + 1;
    }
  }
}

// The kind's list text is the label the editor's kind list shows for the same code.
TEST(RecordFields, KindColumnsNameTheCodeAsTheKindListDoes) {
  ForEachObjectKind([](auto kind) {
    using Record = typename decltype(kind)::Record;
    const RecordField<Record>& field = FieldsOf<Record>()[0];
    ASSERT_EQ(std::string(field.name), "kind");
    for (uint32_t code : {0u, 1u, 9u, 10u, 11u, 19u, 20u, 92u, 95u, 96u, 0x100u, 0xFFFFFFFFu}) {
      Record record{};
      record.kind = code;
      EXPECT_EQ(field.column.text(record, field), KindLabel(kind.tab, code))
          << kind.tab << " " << code;
    }
  });
}

// --- The panels' controls ------------------------------------------------------------------------

// The controls of the dialog's upper part, which no panel control may share an id with.
const std::set<int> kUpperIds = {1, 2, 1057, 1058, 1059, 1060, 1061, 1062, 1063, 1064, 1066, 1067};
// The fields every kind shares; their controls lie in the upper part.
const std::set<std::string> kSharedFields = {"kind", "x", "y", "group"};

TEST(RecordFields, EveryPanelControlHasItsOwnKeyAndLiesInItsKindsPanel) {
  std::set<std::pair<int, int>> keys;
  ForEachObjectKind([&](auto kind) {
    using Record = typename decltype(kind)::Record;
    SCOPED_TRACE(kind.tab);
    std::set<int> ids;
    std::set<std::string> in_panel;
    int place = 0;
    for (const RecordField<Record>* field : PanelFieldsOf<Record>()) {
      const PanelField<Record>& panel = field->panel;
      SCOPED_TRACE(field->name);
      EXPECT_EQ(panel.place, ++place);
      EXPECT_EQ(panel.control.panel, PanelOf(kind.tab));
      EXPECT_TRUE(keys.insert({panel.control.panel, panel.control.id}).second);
      EXPECT_TRUE(ids.insert(panel.control.id).second) << "an id twice in one panel";
      EXPECT_FALSE(kUpperIds.contains(panel.control.id));
      EXPECT_NE(panel.label, nullptr);
      EXPECT_NE(panel.show, nullptr);
      EXPECT_NE(panel.read, nullptr);
      EXPECT_GT(panel.box.width, 0);
      EXPECT_EQ(panel.kind == PanelControlKind::kCheck, panel.label_box.width == 0);
      EXPECT_TRUE(panel.items == nullptr || panel.kind == PanelControlKind::kCombo);
      in_panel.insert(field->name);
    }
    // Every field that the upper part does not show has its control in the panel.
    for (const RecordField<Record>& field : FieldsOf<Record>()) {
      EXPECT_NE(in_panel.contains(field.name), kSharedFields.contains(field.name)) << field.name;
      if (!in_panel.contains(field.name)) {
        EXPECT_EQ(field.panel.control, PanelControl{}) << field.name;
      }
    }
  });
}

// Panels share ids; their controls compare by panel and id.
TEST(RecordFields, ControlsOfTwoPanelsWithOneIdAreNotTheSame) {
  EXPECT_EQ(int{kFoeSize}, int{kSupplyMovement});
  EXPECT_NE(kFoeSize, kSupplyMovement);
  EXPECT_NE(kBossX1C, kSpcobjCanReappear);
  EXPECT_EQ(kFoeSize, (PanelControl{kFoePanel, 1079}));
}

// --- Shown, then read back -----------------------------------------------------------------------

const uint32_t kEdgeWords[] = {
    0, 1, 2, 5, 12, 16, 0x7FFFFFFFu, 0x80000000u, 0x80000001, 0xDEADBEEF, 0xFFFFFFFEu, 0xFFFFFFFFu};

TEST(RecordFields, EveryPanelFieldReadsBackWhatItShows) {
  ForEachObjectKind([](auto kind) {
    using Record = typename decltype(kind)::Record;
    for (const RecordField<Record>* field : PanelFieldsOf<Record>()) {
      const PanelField<Record>& panel = field->panel;
      for (uint32_t word : kEdgeWords) {
        // The other fields hold a pattern too: a label's name may depend on them (the variant's
        // on the supply's kind).
        for (uint32_t others : {0u, 3u, 9u, 0xFFFFFFFFu}) {
          SCOPED_TRACE(::testing::Message() << field->name << " " << word << " " << others);
          Record record{};
          for (const RecordField<Record>& other : FieldsOf<Record>()) {
            SetWord(record, other, others);
          }
          SetWord(record, *field, word);
          const ControlValue shown = panel.show(record, *field);
          EXPECT_EQ(panel.read(shown, word), word);
          if (panel.kind == PanelControlKind::kCheck) {
            EXPECT_EQ(shown.checked, word != 0);
            // A box left as it was keeps the flag; an unticked one clears it.
            EXPECT_EQ(panel.read({std::string(), false}, word), 0u);
          } else {
            // What a text shows is read back whatever the field held before.
            EXPECT_EQ(panel.read(shown, word ^ 0x5A5A5A5Au), word) << shown.text;
          }
        }
      }
    }
  });
}

}  // namespace
}  // namespace quillmere
