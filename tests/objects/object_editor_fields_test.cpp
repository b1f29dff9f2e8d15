// The object editor over its kinds' field tables: every record of a table of edge values comes back
// bit for bit from OK without an edit, and each panel field's control holds what the table shows.
#include "fields/record_fields.h"
#include "objects/object_editor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace quillmere {
namespace {

const uint32_t kEdgeWords[] = {0,  1,           2,           5,           15,          16,
                               20, 0x7FFFFFFFu, 0x80000000u, 0xDEADBEEFu, 0xFFFFFFFEu, 0xFFFFFFFFu};

// Records of a kind: each field in turn holding each edge value, the others a background value.
template <typename Record>
std::vector<Record> EdgeRecords() {
  std::vector<Record> records;
  for (uint32_t background : {0u, 3u, 0xFFFFFFFFu}) {
    for (const RecordField<Record>& field : FieldsOf<Record>()) {
      for (uint32_t word : kEdgeWords) {
        Record record{};
        for (const RecordField<Record>& other : FieldsOf<Record>()) {
          SetWord(record, other, background);
        }
        SetWord(record, field, word);
        records.push_back(record);
      }
    }
  }
  return records;
}

TEST(ObjectEditorFields, OkWithoutAnEditGivesBackEveryRecord) {
  ForEachObjectKind([](auto kind) {
    using Record = typename decltype(kind)::Record;
    for (const Record& original : EdgeRecords<Record>()) {
      const ObjectRecord record = original;
      const ObjectEditorState state = MakeObjectEditorState(false, 0, record);
      ObjectRecord result = record;
      ASSERT_TRUE(ApplyObjectEditorState(state, result));
      EXPECT_EQ(RecordToWords(std::get<Record>(result)), RecordToWords(original))
          << "kind " << kind.tab;
    }
  });
}

TEST(ObjectEditorFields, EachPanelFieldsControlShowsTheTablesText) {
  ForEachObjectKind([](auto kind) {
    using Record = typename decltype(kind)::Record;
    for (const Record& record : EdgeRecords<Record>()) {
      const ObjectEditorState state = MakeObjectEditorState(false, 0, record);
      EXPECT_EQ(state.panel, PanelOf(kind.tab));
      for (const RecordField<Record>* field : PanelFieldsOf<Record>()) {
        const int id = field->panel.control;
        const ControlValue shown = field->panel.show(record, *field);
        if (field->panel.kind == PanelControlKind::kCheck) {
          EXPECT_EQ(state.checks.at(id), shown.checked) << field->name;
          EXPECT_FALSE(state.texts.contains(id)) << field->name;
        } else {
          EXPECT_EQ(state.texts.at(id), shown.text) << field->name;
          EXPECT_FALSE(state.checks.contains(id)) << field->name;
        }
        EXPECT_EQ(state.items.contains(id), field->panel.items != nullptr) << field->name;
      }
    }
  });
}

}  // namespace
}  // namespace quillmere
