// The object editor dialog CDlgOO: its controls, what it shows for a record, and what OK writes.
#include "object_test_helpers.h"
#include "objects/qt/object_editor_templates.h"
#include "support/record_words.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace quillmere::testing {
namespace {

// Outcome of one modal run, taken from the dialog after it closes and before RunEditor destroys
// it. result is the dialog code and record is the dialog's own member. That member is copied after
// Cancel as well as after OK, so only result tells how the dialog was left.
struct EditorRun {
  int result = 0;
  ObjectRecord record;
  QString caption;
};

// Runs the dialog on a record; the script fills it, then OK (or Cancel) is pressed.
EditorRun RunEditor(const ObjectRecord& record, const std::function<void(CDlgOO&)>& script = {},
                    bool ok = true, bool is_new = false, int index = 0) {
  platform::ScriptedServices services;
  // The script has to be registered before RunModal, which comes back only when the dialog has
  // closed. Expectations on controls therefore sit inside the scripts, while those on the written
  // record come after the run.
  ScriptEditor(services, script, ok);
  CDlgOO dialog(nullptr);
  // All three members are set before the modal run. The argument is const, so what the dialog
  // edits is its own member, and a test can use the record it passed in as the expected value.
  dialog.record = record;
  dialog.is_new = is_new;
  dialog.index = index;
  EditorRun run;
  run.result = services.RunModal(dialog);
  run.record = dialog.record;
  run.caption = dialog.windowTitle();
  return run;
}

// Looks a control up by id and widget type. EXPECT_NE records a failure without ending the test,
// so the null pointer is still returned; the id in the message tells which control was meant.
template <typename T>
T* Get(CDlgOO& dialog, int id) {
  T* control = platform::Control<T>(&dialog, id);
  EXPECT_NE(control, nullptr) << id;
  return control;
}

// What a drop-down list of the upper part shows: its entry, or the value without an entry.
QString Shown(const QComboBox* combo) {
  // Index -1 means that no entry is current. Such a value then appears as the placeholder of the
  // list: a foe of kind 200 gives "200 - [?]" here, although currentText would not return it.
  return combo->currentIndex() >= 0 ? combo->currentText() : combo->placeholderText();
}

using fixture::Filled;
using fixture::WordsOf;

using Pattern = uint32_t (*)(std::size_t);
// Generators for Filled: each takes an index and returns 32 bits. The constant ones put the same
// extreme into the whole record at once. The two that use i give different values for neighbouring
// indexes (2, 9, 16 and so on for i * 7 + 2), so fields exchanged between reading and writing
// would show up, which equal values would hide.
const Pattern kPatterns[] = {
    [](std::size_t) { return 0u; },
    [](std::size_t) { return 0xFFFFFFFFu; },  // group -1, flags set, kinds beyond every list
    [](std::size_t) { return 0x80000000u; },  // "%u" fields from 2^31 up, group -2^31
    [](std::size_t) { return 0x7FFFFFFFu; },
    [](std::size_t i) { return static_cast<uint32_t>((i + 1) * 0x9E3779B9u); },
    [](std::size_t i) { return static_cast<uint32_t>(i * 7 + 2); },  // small values, flags 2 and up
    [](std::size_t) { return 20u; },                                 // group 20: no list entry
    [](std::size_t) { return 5u; },                                  // size 5: named, no entry
};

// Runs without a script, so OK is pressed on untouched controls. The comparison is made on words,
// so a value that changes on its way into the controls and back is noticed. WordsOf needs the
// record type spelled out because the run returns the general ObjectRecord.
template <typename Record>
void ExpectOkWithoutChangesKeeps(const Record& original) {
  const EditorRun run = RunEditor(original);
  EXPECT_EQ(run.result, QDialog::Accepted);
  EXPECT_EQ(WordsOf<Record>(run.record), RecordToWords(original));
}

TEST(ObjectEditorDialog, OkWithoutChangesWritesTheSameRecordForEveryKind) {
  for (std::size_t p = 0; p < std::size(kPatterns); ++p) {
    // Failures are reported inside the helper, at the same lines for each pattern; the trace adds
    // which pattern was in use.
    SCOPED_TRACE(::testing::Message() << "pattern " << p);
    ExpectOkWithoutChangesKeeps(Filled<FoeRecord>(kPatterns[p]));
    ExpectOkWithoutChangesKeeps(Filled<EventPointRecord>(kPatterns[p]));
    ExpectOkWithoutChangesKeeps(Filled<SupplyRecord>(kPatterns[p]));
    ExpectOkWithoutChangesKeeps(Filled<BossRecord>(kPatterns[p]));
    ExpectOkWithoutChangesKeeps(Filled<SpcobjRecord>(kPatterns[p]));
  }
}

TEST(ObjectEditorDialog, HasEveryControlOfItsTemplateAndTheKindsPanel) {
  // Both arrays are indexed by the loop's kind, which is also cast to ObjectTab, so they must stay
  // in the order of that enumeration.
  const int panels[] = {kFoePanel, kEventPointPanel, kSupplyPanel, kBossPanel, kSpcobjPanel};
  const int kind_entries[] = {96, 93, 11, 20, 10};
  for (int kind = 0; kind < 5; ++kind) {
    SCOPED_TRACE(kind);
    RunEditor(*PresetObject(static_cast<ObjectTab>(kind), 0, 0), [&](CDlgOO& dialog) {
      for (const platform::ControlTemplate& control : ObjectEditorTemplate().controls) {
        // Fetching a plain QWidget accepts whatever type the control has. The casts then compare
        // the text of buttons (check boxes included) and labels; for other controls it is enough
        // that they exist.
        QWidget* widget = Get<QWidget>(dialog, control.id);
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
          EXPECT_EQ(button->text(), QString::fromStdString(control.text));
        }
        if (auto* label = qobject_cast<QLabel*>(widget)) {
          EXPECT_EQ(label->text(), QString::fromStdString(control.text));
        }
      }
      // A failing ASSERT leaves only the lambda, not the test, so the loop still goes on to the
      // next kind.
      ASSERT_NE(dialog.panel(), nullptr);
      EXPECT_EQ(platform::ControlId(dialog.panel()), panels[kind]);
      // At (8, 100), no larger than 320 x 200 and clear of OK and キャンセル.
      const QRect panel_rect = dialog.panel()->geometry();
      EXPECT_EQ(panel_rect.topLeft(), QPoint(8, 100));
      EXPECT_LE(panel_rect.width(), 320);
      EXPECT_LE(panel_rect.height(), 200);
      // Ids 1 and 2 are the two buttons named above.
      EXPECT_FALSE(panel_rect.intersects(Get<QWidget>(dialog, 1)->geometry()));
      EXPECT_FALSE(panel_rect.intersects(Get<QWidget>(dialog, 2)->geometry()));
      const platform::DialogTemplate* panel = ObjectPanelTemplate(static_cast<ObjectTab>(kind));
      for (const platform::ControlTemplate& control : panel->controls) {
        // Negative ids belong to controls that cannot be looked up one by one, such as the panel
        // labels, which share -1.
        if (control.id < 0) continue;
        QWidget* widget = platform::FindControl(dialog.panel(), control.id);
        ASSERT_NE(widget, nullptr) << control.id;
        // Panel lists must accept typed values that have no entry, for example a behaviour set of
        // "9" or a word given as "0x1f". The kind list checked below is the opposite: values can
        // only be picked from it.
        if (control.kind == platform::ControlKind::kDropDownCombo) {
          EXPECT_TRUE(qobject_cast<QComboBox*>(widget)->isEditable()) << control.id;
        }
      }
      EXPECT_EQ(Get<QComboBox>(dialog, kEditorKindList)->count(), kind_entries[kind]);
      EXPECT_FALSE(Get<QComboBox>(dialog, kEditorKindList)->isEditable());
      // One entry for each pixel of a 16-pixel cell, 0 to 15.
      EXPECT_EQ(ComboItems(Get<QComboBox>(dialog, kEditorXPixel)).size(), 16);
      EXPECT_EQ(ComboItems(Get<QComboBox>(dialog, kEditorGroupList)).first(), QStringLiteral("無"));
      // The group list belongs to the part shared by the five kinds, so it is found for each of
      // them but enabled for just these three.
      EXPECT_EQ(Get<QComboBox>(dialog, kEditorGroupList)->isEnabled(),
                kind == kTabFoe || kind == kTabSupply || kind == kTabSpcobj);
    });
  }
}

TEST(ObjectEditorDialog, PanelsHoldTheirLabelsAndChecks) {
  RunEditor(FoeRecord{}, [](CDlgOO& dialog) {
    EXPECT_EQ(Get<QCheckBox>(dialog, kFoeSuperAbility)->text(),
              QStringLiteral("スーパー能力を持つ"));
  });
  RunEditor(BossRecord{}, [](CDlgOO& dialog) {
    EXPECT_EQ(Get<QCheckBox>(dialog, kBossSuperAbility)->text(),
              QStringLiteral("スーパー能力を持つ?"));
  });
  RunEditor(SpcobjRecord{}, [](CDlgOO& dialog) {
    EXPECT_EQ(Get<QCheckBox>(dialog, kSpcobjCanReappear)->text(), QStringLiteral("可重现"));
    EXPECT_NE(Get<QLineEdit>(dialog, kSpcobjSerial), nullptr);
  });
  RunEditor(EventPointRecord{}, [](CDlgOO& dialog) {
    // The labels of the thirteen words, in the panel's order.
    QStringList labels;
    // Qt keeps children in the order they were created, so comparing the whole list checks the
    // creation order as well as the texts.
    for (QLabel* label : dialog.panel()->findChildren<QLabel*>()) labels << label->text();
    EXPECT_EQ(labels, (QStringList{"xC", "x10", "x14", "x18", "x1C", "x20", "x24", "x28", "x2C",
                                   "x30", "x34", "x38", "x3C"}));
  });
}

TEST(ObjectEditorDialog, CaptionsNameTheKindAndTheIndex) {
  // Cancel is enough, since only the title matters. is_new chooses between 新建 and 编辑, the record
  // type gives the noun, and the index follows without a space.
  EXPECT_EQ(RunEditor(FoeRecord{}, {}, false, false, 3).caption, QStringLiteral("编辑怪物3"));
  EXPECT_EQ(RunEditor(SupplyRecord{}, {}, false, true, 0).caption, QStringLiteral("新建补给品0"));
  EXPECT_EQ(RunEditor(BossRecord{}, {}, false, false, 12).caption, QStringLiteral("编辑BOSS12"));
}

TEST(ObjectEditorDialog, ANewSpecialItemStartsWithKindOne) {
  const EditorRun run = RunEditor(
      *PresetObject(kTabSpcobj, 0, 0),
      [](CDlgOO& dialog) {
        QComboBox* kinds = Get<QComboBox>(dialog, kEditorKindList);
        // Entry 0 exists but has no name, and a new item starts on entry 1 instead. No entry is
        // picked in the script, so the kind 1 found after OK comes from this starting choice.
        EXPECT_EQ(kinds->currentIndex(), 1);
        EXPECT_EQ(kinds->itemText(0), QStringLiteral("0 - [?]"));
      },
      true, true, 0);
  EXPECT_EQ(run.caption, QStringLiteral("新建特殊道具0"));
  EXPECT_EQ(std::get<SpcobjRecord>(run.record).kind, 1u);
  RunEditor(BossRecord{}, [](CDlgOO& dialog) {
    // A kind without a name still takes up its place in the list. That keeps entry number and kind
    // equal, which picking entry 19 for boss kind 19 depends on.
    EXPECT_EQ(Get<QComboBox>(dialog, kEditorKindList)->itemText(17), QStringLiteral("17 - [?]"));
  });
}

TEST(ObjectEditorDialog, ValuesWithoutAListEntryShowAndStay) {
  // Kind 200 lies beyond the 96 entries, size_ex 7 has no name and group 20 has no entry. The
  // position splits by sixteen: x = 0x35 is cell 3, pixel 5, and y = 0x4A is cell 4, pixel 10.
  const FoeRecord foe{.kind = 200, .size = 5, .size_ex = 7, .group = 20, .x = 0x35, .y = 0x4A};
  const EditorRun run = RunEditor(foe, [](CDlgOO& dialog) {
    QComboBox* kinds = Get<QComboBox>(dialog, kEditorKindList);
    EXPECT_EQ(kinds->currentIndex(), -1);
    EXPECT_EQ(Shown(kinds), QStringLiteral("200 - [?]"));
    QComboBox* group = Get<QComboBox>(dialog, kEditorGroupList);
    EXPECT_EQ(group->currentIndex(), -1);
    EXPECT_EQ(Shown(group), QStringLiteral("20"));
    // Size 5 has a name but no entry; the list offers 0 to 4.
    QComboBox* size = Get<QComboBox>(dialog, kFoeSize);
    // An editable list can hold text that matches none of its entries, so currentText works here,
    // where the fixed lists above need Shown.
    EXPECT_EQ(size->currentText(), QStringLiteral("5 - [略大]"));
    EXPECT_EQ(ComboItems(size),
              (QStringList{"0 - [普通]", "1 - [较大]", "2 - [很大]", "3 - [较小]", "4 - [很小]"}));
    EXPECT_EQ(Get<QComboBox>(dialog, kFoeSizeEx)->currentText(), QStringLiteral("7 - [?]"));
    EXPECT_EQ(Get<QLineEdit>(dialog, kEditorXCell)->text(), QStringLiteral("3"));
    EXPECT_EQ(Shown(Get<QComboBox>(dialog, kEditorXPixel)), QStringLiteral("5"));
    EXPECT_EQ(Get<QLineEdit>(dialog, kEditorYCell)->text(), QStringLiteral("4"));
    EXPECT_EQ(Shown(Get<QComboBox>(dialog, kEditorYPixel)), QStringLiteral("10"));
  });
  // Pressing OK must take such values back as they were, not replace them with an entry or with
  // zero.
  EXPECT_EQ(std::get<FoeRecord>(run.record), foe);
}

TEST(ObjectEditorDialog, ChangingAFoesKindEmptiesBothSizes) {
  const FoeRecord foe{.kind = 1, .behaviour_set = 4, .size = 2, .size_ex = 3, .group = -1};
  const EditorRun run = RunEditor(foe, [](CDlgOO& dialog) {
    // Typed before the kind change, and kept by it.
    Get<QComboBox>(dialog, kFoeBehaviourSet)->setEditText("9");
    // Picking a kind empties the text of both size lists at once but leaves their five entries in
    // place.
    PickEntry(Get<QComboBox>(dialog, kEditorKindList), 5);
    EXPECT_TRUE(Get<QComboBox>(dialog, kFoeSize)->currentText().isEmpty());
    EXPECT_TRUE(Get<QComboBox>(dialog, kFoeSizeEx)->currentText().isEmpty());
    EXPECT_EQ(Get<QComboBox>(dialog, kFoeSize)->count(), 5);
    // Filling the panel again from the record given at the start would bring back 4 and lose the
    // typed 9.
    EXPECT_EQ(Get<QComboBox>(dialog, kFoeBehaviourSet)->currentText(), QStringLiteral("9"));
  });
  const auto& edited = std::get<FoeRecord>(run.record);
  EXPECT_EQ(edited.kind, 5u);
  // An empty text is written as 0, so the old sizes 2 and 3 do not survive the change of kind.
  EXPECT_EQ(edited.size, 0u);
  EXPECT_EQ(edited.size_ex, 0u);
  EXPECT_EQ(edited.behaviour_set, 9);
}

TEST(ObjectEditorDialog, ASuppliesVariantsFollowItsKind) {
  const SupplyRecord supply{.kind = 3, .movement = 2, .variant = 12, .group = -1};
  const EditorRun run = RunEditor(supply, [](CDlgOO& dialog) {
    QComboBox* movement = Get<QComboBox>(dialog, kSupplyMovement);
    QComboBox* variant = Get<QComboBox>(dialog, kSupplyVariant);
    EXPECT_EQ(variant->currentText(), QStringLiteral("12 - [糖]"));
    EXPECT_EQ(movement->currentText(), QStringLiteral("2 - [落ちて弾む]"));
    // The number of variants depends on the kind: 35 for kind 3, 6 for kind 9 below.
    EXPECT_EQ(variant->count(), 35);
    EXPECT_EQ(movement->count(), 5);
    // The change of kind refills the variants and sets both lists to 0. The old variant 12 would
    // lie outside the six entries of kind 9.
    PickEntry(Get<QComboBox>(dialog, kEditorKindList), 9);
    EXPECT_EQ(variant->count(), 6);
    EXPECT_EQ(variant->currentText(), QStringLiteral("0 - [銀貨]"));
    EXPECT_EQ(movement->currentText(), QStringLiteral("0 - [浮遊]"));
  });
  const auto& edited = std::get<SupplyRecord>(run.record);
  EXPECT_EQ(edited.kind, 9u);
  EXPECT_EQ(edited.movement, 0u);
  EXPECT_EQ(edited.variant, 0u);
}

TEST(ObjectEditorDialog, PickingAnotherKindOfTheOtherKinds) {
  // Unlike foes and supplies, a boss keeps its other fields when the kind changes. Comparing whole
  // records covers x4 and the fields left at their defaults.
  EXPECT_EQ(std::get<BossRecord>(RunEditor(BossRecord{.x4 = 6},
                                           [](CDlgOO& dialog) {
                                             PickEntry(Get<QComboBox>(dialog, kEditorKindList), 19);
                                           })
                                     .record),
            (BossRecord{.kind = 19, .x4 = 6}));
}

// A text typed into a word's list and the value expected in the record after OK.
struct TypedWord {
  const char* text;
  uint32_t value;
};

TEST(ObjectEditorDialog, EventPointWordsReadLowerCaseHexOrDecimal) {
  // Only "0x" with a small x starts a hexadecimal number. Other texts are read as decimal up to
  // the first character that does not fit: "0X1F" stops after its 0, "3 - [x]" after its 3, and
  // "abc" has no digits and gives 0. "-1" wraps to the largest 32-bit value.
  const TypedWord cases[] = {
      {"0x1f", 31},       {"25", 25}, {"0X1F", 0},   {"0xffffffff", 0xFFFFFFFF},
      {"-1", 0xFFFFFFFF}, {"abc", 0}, {"3 - [x]", 3}};
  for (const TypedWord& c : cases) {
    // The first word has its top bit set and is left alone while the last one is typed over. This
    // shows that it appears as unsigned hexadecimal and that editing one word does not disturb
    // another.
    const EventPointRecord ep{.kind = 2, .xC = 0x80000001, .x3C = 7};
    const EditorRun run = RunEditor(ep, [&c](CDlgOO& dialog) {
      QComboBox* first = Get<QComboBox>(dialog, kEventPointWords[0]);
      EXPECT_EQ(first->currentText(), QStringLiteral("0x80000001"));
      Get<QComboBox>(dialog, kEventPointWords[12])->setEditText(c.text);
    });
    const auto& edited = std::get<EventPointRecord>(run.record);
    EXPECT_EQ(edited.x3C, c.value) << c.text;
    EXPECT_EQ(edited.xC, 0x80000001u);
  }
}

TEST(ObjectEditorDialog, PositionIsCellAndPixel) {
  const EditorRun run =
      RunEditor(SupplyRecord{.group = -1, .x = 0x123, .y = 0x45}, [](CDlgOO& dialog) {
        Get<QLineEdit>(dialog, kEditorXCell)->setText("5");
        PickEntry(Get<QComboBox>(dialog, kEditorXPixel), 15);
        Get<QLineEdit>(dialog, kEditorYCell)->setText("0");
        PickEntry(Get<QComboBox>(dialog, kEditorYPixel), 0);
      });
  // 5 cells of 16 pixels plus pixel 15 make 95. Nothing of the old 0x123 may remain.
  EXPECT_EQ(std::get<SupplyRecord>(run.record).x, 95u);
  EXPECT_EQ(std::get<SupplyRecord>(run.record).y, 0u);
}

TEST(ObjectEditorDialog, GroupShowsItsEntryAndNoneIsMinusOne) {
  const EditorRun run = RunEditor(FoeRecord{.group = 7}, [](CDlgOO& dialog) {
    QComboBox* group = Get<QComboBox>(dialog, kEditorGroupList);
    EXPECT_EQ(group->currentText(), QStringLiteral("7"));
    // Entry 0 stands for no group and is written as -1, so the entries are one ahead of the
    // groups: entry 16, picked below, writes group 15.
    PickEntry(group, 0);
  });
  EXPECT_EQ(std::get<FoeRecord>(run.record).group, -1);
  const EditorRun spcobj = RunEditor(SpcobjRecord{.group = -1}, [](CDlgOO& dialog) {
    QComboBox* group = Get<QComboBox>(dialog, kEditorGroupList);
    EXPECT_EQ(group->currentText(), QStringLiteral("無"));
    PickEntry(group, 16);
  });
  EXPECT_EQ(std::get<SpcobjRecord>(spcobj.record).group, 15);
}

TEST(ObjectEditorDialog, CheckBoxesWriteZeroOrKeepTheirFlag) {
  // Any nonzero flag ticks the box, and unticking writes 0. Left untouched, a value such as 7 must
  // stay and not become 1; the pattern test covers that with its large flags.
  const EditorRun foe = RunEditor(FoeRecord{.has_super_ability = 7}, [](CDlgOO& dialog) {
    QCheckBox* box = Get<QCheckBox>(dialog, kFoeSuperAbility);
    EXPECT_TRUE(box->isChecked());
    box->click();
  });
  EXPECT_EQ(std::get<FoeRecord>(foe.record).has_super_ability, 0u);
  const EditorRun spcobj = RunEditor(SpcobjRecord{.serial = -3}, [](CDlgOO& dialog) {
    // The signed serial is shown as unsigned: 4294967296 - 3 = 4294967293. OK has to read that
    // text back into the same 32 bits, so that -3 returns.
    EXPECT_EQ(Get<QLineEdit>(dialog, kSpcobjSerial)->text(), QStringLiteral("4294967293"));
    Get<QCheckBox>(dialog, kSpcobjCanReappear)->click();
  });
  EXPECT_EQ(std::get<SpcobjRecord>(spcobj.record).can_reappear, 1u);
  EXPECT_EQ(std::get<SpcobjRecord>(spcobj.record).serial, -3);
}

TEST(ObjectEditorDialog, CancelKeepsTheRecordWhateverWasChanged) {
  const SupplyRecord supply{.kind = 3, .movement = 1, .variant = 2, .group = 4, .x = 9, .y = 9};
  const EditorRun run = RunEditor(
      supply,
      [](CDlgOO& dialog) {
        PickEntry(Get<QComboBox>(dialog, kEditorKindList), 8);
        Get<QLineEdit>(dialog, kEditorXCell)->setText("40");
        PickEntry(Get<QComboBox>(dialog, kEditorGroupList), 0);
      },
      false);
  EXPECT_EQ(run.result, QDialog::Rejected);
  // Only OK reads the fields back (the kind change alone reaches the copy the caller drops).
  const auto& copy = std::get<SupplyRecord>(run.record);
  // Had the fields been read, x would be 40 * 16 + 9 = 649 and the group -1.
  EXPECT_EQ(copy.x, 9u);
  EXPECT_EQ(copy.group, 4);
}

}  // namespace
}  // namespace quillmere::testing
