/*
 * Tests the stage settings at two levels: the check and store functions called directly, then the
 * dialog as the main window opens it. A dialog test loads a stage from a file it builds, queues a
 * script and clicks the settings button. The script edits the fields and presses buttons while the
 * dialog runs, and has to leave it closed; afterwards the test reads the window's stage and the
 * messages collected by the harness. Messages pile up over several runs in one test, so their
 * count covers all of them.
 */
#include "objects/stage_settings.h"

#include "support/stage_builder.h"
#include "window_harness.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quillmere::testing {
namespace {

TEST(StageSettingsCheck, ChecksInOrder) {
  // The two ids are compared only when failed is kNone; in the other rows their zeros are fillers.
  struct Case {
    const char* background;
    const char* graphic_set;
    std::u16string name;
    StageSettingsField failed;
    int32_t background_id;
    int32_t graphic_set_id;
  };
  using F = StageSettingsField;
  // Numbers may have leading blanks and a sign, and end at the first other character: "12abc" is
  // 12, "  +7" is 7, an empty text is 0. Leading zeros do not count towards the size, so twenty
  // digits ending in 1000 pass. The range is 0 to 1000. Names may hold the characters from space
  // to ~, so \x1F and \x7F, just outside, are refused.
  const std::vector<Case> cases = {
      {"1000", "0", u"", F::kNone, 1000, 0},
      {"1001", "0", u"", F::kBackgroundId, 0, 0},
      {"-1", "0", u"", F::kBackgroundId, 0, 0},
      {"12abc", "0", u"", F::kNone, 12, 0},
      {"", "", u"", F::kNone, 0, 0},
      {"  +7", "8", u"BGM_LP_CAVE1", F::kNone, 7, 8},
      {"5", "5000", u"", F::kGraphicSet, 0, 0},
      {"1001", "5000", u"\t", F::kBackgroundId, 0, 0},  // the first failure wins
      {"5", "6", u"BGM\tLP", F::kBgmName, 0, 0},
      {"5", "6", u"ＢＧＭ", F::kBgmName, 0, 0},
      {"5", "6", u"~ !", F::kNone, 5, 6},
      {"5", "6", u"\x7F", F::kBgmName, 0, 0},
      {"5", "6", u"\x1F", F::kBgmName, 0, 0},
      // Numbers that do not fit 32 bits are above 1000, although they wrap to 0 and 1.
      {"4294967296", "0", u"", F::kBackgroundId, 0, 0},
      {"4294967297", "0", u"", F::kBackgroundId, 0, 0},
      {"99999999999999999999000", "0", u"", F::kBackgroundId, 0, 0},
      {"-4294967296", "0", u"", F::kBackgroundId, 0, 0},
      {"0", "4294967296", u"", F::kGraphicSet, 0, 0},
      {" 4294967297x", "0", u"", F::kBackgroundId, 0, 0},
      {"-0", "+1000", u"", F::kNone, 0, 1000},
      {"0004294967295", "0", u"", F::kBackgroundId, 0, 0},
      {"00000000000000001000", "0", u"", F::kNone, 1000, 0},
  };
  for (const Case& c : cases) {
    const StageSettingsCheck check = CheckStageSettings(c.background, c.graphic_set, c.name);
    EXPECT_EQ(check.failed, c.failed) << c.background << " " << c.graphic_set;
    if (c.failed == F::kNone) {
      EXPECT_EQ(check.background_id, c.background_id) << c.background;
      EXPECT_EQ(check.graphic_set, c.graphic_set_id) << c.graphic_set;
    }
  }
  EXPECT_STREQ(CheckStageSettings("1001", "", u"").message, "无效背景编号");
  EXPECT_STREQ(CheckStageSettings("0", "1001", u"").message, "无效图形库编号");
  EXPECT_STREQ(CheckStageSettings("0", "0", u"\n").message, "无效BGM名称");
}

TEST(StageSettingsApply, NameIsWidenedAndNarrowedByteForByte) {
  Stage stage;
  // A new stage has no name at all, which widens to an empty text.
  EXPECT_EQ(WidenBgmName(stage), u"");
  stage.bgm_name = std::string("a\xE9z", 3);
  // Byte 0xE9 must become U+00E9. Widening it through a signed char would extend the sign and give
  // U+FFE9.
  EXPECT_EQ(WidenBgmName(stage), u"a\u00E9z");
  ApplyStageSettings(stage, 3, 4, u"BGM_LP_DARK1");
  EXPECT_EQ(stage.background_id, 3u);
  EXPECT_EQ(stage.graphic_set, 4u);
  EXPECT_EQ(stage.bgm_name, std::string("BGM_LP_DARK1"));
  EXPECT_EQ(fixture::BgmNameLength(stage), 12u);
  ApplyStageSettings(stage, 3, 4, u"");
  // An empty name is stored as present with length 0, which is not the same as the absent name of
  // a new stage.
  ASSERT_TRUE(stage.bgm_name.has_value());
  EXPECT_EQ(fixture::BgmNameLength(stage), 0u);
}

// Borrowed pointers into the dialog, usable only while it exists; ControlsOf fills them anew for
// each run.
struct DialogControls {
  QLineEdit* background;
  QLineEdit* graphic_set;
  QComboBox* bgm;
  QPushButton* ok;
  QPushButton* cancel;
};

DialogControls ControlsOf(QDialog& dialog) {
  return {platform::Control<QLineEdit>(&dialog, kIdBackgroundId),
          platform::Control<QLineEdit>(&dialog, kIdGraphicSet),
          platform::Control<QComboBox>(&dialog, kIdBgmName),
          platform::Control<QPushButton>(&dialog, kIdOk),
          platform::Control<QPushButton>(&dialog, kIdCancel)};
}

class StageSettingsDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    Stage stage = fixture::MakeRichStage();
    stage.background_id = 7;
    stage.graphic_set = 9;
    harness_.Open("rich.dat", fixture::BuildStageFile(stage));
    ASSERT_TRUE(harness_.services.messages.empty());
  }
  // Runs the dialog with a script; returns the messages it showed.
  void Run(std::function<void(QDialog&, DialogControls&)> script) {
    // The script is copied into the queue. What it captures by reference stays valid because the
    // click below runs the dialog to its end before Run returns.
    harness_.services.dialog_scripts.push_back([script](QDialog& dialog) {
      DialogControls controls = ControlsOf(dialog);
      script(dialog, controls);
    });
    harness_.Click(kIdStageSettings);
  }
  const Stage& stage() const { return harness_.window->stage(); }

  WindowHarness harness_;
};

TEST_F(StageSettingsDialog, ShowsTheStageAndTheSortedNames) {
  bool ran = false;
  Run([&](QDialog& dialog, DialogControls& c) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("ステージ設定"));
    EXPECT_EQ(c.background->text(), QStringLiteral("7"));
    EXPECT_EQ(c.graphic_set->text(), QStringLiteral("9"));
    EXPECT_EQ(c.bgm->currentText(), QStringLiteral("stage_bgm_03"));
    ASSERT_EQ(c.bgm->count(), 42);
    for (int i = 1; i < c.bgm->count(); ++i) {
      // Strictly less, so the list is both sorted and without duplicates.
      EXPECT_LT(c.bgm->itemText(i - 1), c.bgm->itemText(i));
    }
    EXPECT_EQ(c.bgm->itemText(0), QStringLiteral("BGM_LP_BOSSMAE1"));
    c.cancel->click();
    ran = true;
  });
  EXPECT_TRUE(ran);
}

// A name longer than an edit field holds by default (32767 characters) stays whole through the
// dialog, on an OK without edits and after typing at its end.
TEST_F(StageSettingsDialog, ALongBgmNameIsKeptWhole) {
  Stage stage = fixture::MakeRichStage();
  const std::string long_name(40000, 'A');
  stage.bgm_name = long_name;
  harness_.Open("long.dat", fixture::BuildStageFile(stage));
  ASSERT_EQ(harness_.window->stage().bgm_name, long_name);
  Run([&](QDialog&, DialogControls& c) {
    EXPECT_EQ(c.bgm->currentText().size(), 40000);
    Click(c.ok);
  });
  EXPECT_EQ(harness_.window->stage().bgm_name, long_name);
  Run([&](QDialog&, DialogControls& c) {
    Click(c.bgm->lineEdit());
    // The click may put the cursor anywhere in the text; End moves it behind the last character,
    // so that Z is appended.
    PressKey(c.bgm, Qt::Key_End);
    TypeText(c.bgm, "Z");
    Click(c.ok);
  });
  EXPECT_EQ(harness_.window->stage().bgm_name, long_name + "Z");
}

struct Refused {
  const char* name;
  const char* background;
  const char* graphic_set;
  const char16_t* bgm;
  const char* message;
  int field;  // the control that gets the focus
  // True for the two number fields, whose whole text must be selected; the name field is checked
  // for focus only.
  bool selected;
};

// StageSettingsDialog already derives from Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class StageSettingsRefusal : public StageSettingsDialog,
                             public ::testing::WithParamInterface<Refused> {};

TEST_P(StageSettingsRefusal, ShowsTheMessageFocusesTheFieldAndStoresNothing) {
  const Refused& r = GetParam();
  // A copy, because stage() returns a reference to the window's own stage and would follow any
  // change.
  const Stage before = stage();
  Run([&](QDialog& dialog, DialogControls& c) {
    c.background->setText(QString::fromUtf8(r.background));
    c.graphic_set->setText(QString::fromUtf8(r.graphic_set));
    c.bgm->setEditText(QString::fromStdU16String(r.bgm));
    c.ok->click();
    EXPECT_TRUE(dialog.isVisible());  // still open
    QWidget* field = platform::FindControl(&dialog, r.field);
    QWidget* focus = dialog.focusWidget();
    // An editable combo box can pass the focus to the line edit inside it, so a child of the
    // expected control counts too.
    EXPECT_TRUE(focus == field || (focus != nullptr && focus->parentWidget() == field));
    if (r.selected) {
      auto* edit = qobject_cast<QLineEdit*>(field);
      EXPECT_EQ(edit->selectedText(), edit->text());
    }
    c.cancel->click();
  });
  ASSERT_EQ(harness_.services.messages.size(), 1u);
  EXPECT_EQ(harness_.services.messages[0], QString::fromUtf8(r.message));
  EXPECT_EQ(stage(), before);
}

// Since the first failure wins, the rows for the graphic set and the name give valid values to the
// fields checked before: background 12 passes, so 5000 is what gets refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, StageSettingsRefusal,
    ::testing::Values(Refused{"Above1000", "1001", "0", u"", "无效背景编号", kIdBackgroundId, true},
                      Refused{"Negative", "-1", "0", u"", "无效背景编号", kIdBackgroundId, true},
                      Refused{"GraphicSet", "12", "5000", u"", "无效图形库编号", kIdGraphicSet,
                              true},
                      Refused{"Tab", "12", "3", u"BGM\tX", "无效BGM名称", kIdBgmName, false},
                      Refused{"FullWidth", "12", "3", u"BGM_Ｘ", "无效BGM名称", kIdBgmName, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StageSettingsDialog, AcceptedValuesAreStored) {
  struct Accepted {
    const char* background;
    const char* graphic_set;
    const char16_t* bgm;
    uint32_t background_id;
    uint32_t graphic_set_id;
  };
  // Number fields left empty store 0, and text after the digits is dropped, so "12abc" stores 12.
  const std::vector<Accepted> cases = {
      {"1000", "1000", u"BGM_LP_DARK1", 1000, 1000},
      {"12abc", "", u"BGM_LP_CAVE1", 12, 0},
      {"", "3", u"", 0, 3},
  };
  for (const Accepted& a : cases) {
    Run([&](QDialog& dialog, DialogControls& c) {
      c.background->setText(QString::fromUtf8(a.background));
      c.graphic_set->setText(QString::fromUtf8(a.graphic_set));
      c.bgm->setEditText(QString::fromStdU16String(a.bgm));
      c.ok->click();
      EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_TRUE(harness_.services.messages.empty()) << a.background;
    EXPECT_EQ(stage().background_id, a.background_id);
    EXPECT_EQ(stage().graphic_set, a.graphic_set_id);
    const std::u16string wide(a.bgm);
    // The names in the table are plain ASCII, so narrowing each character to a byte loses nothing.
    EXPECT_EQ(stage().bgm_name, std::string(wide.begin(), wide.end()));
  }
  // The last name was empty: present, of length 0.
  EXPECT_EQ(fixture::BgmNameLength(stage()), 0u);
}

TEST_F(StageSettingsDialog, DarkNameIsSavedWithItsLength) {
  Run([&](QDialog&, DialogControls& c) {
    c.bgm->setEditText(QStringLiteral("BGM_LP_DARK1"));
    c.ok->click();
  });
  EXPECT_EQ(fixture::BgmNameLength(stage()), 12u);
  harness_.SaveAs(harness_.Path("dark.dat"));
  const auto saved = fixture::SlurpFile(harness_.dir.File("dark.dat"));
  ASSERT_TRUE(saved.has_value());
  const std::string text(saved->begin(), saved->end());
  // The name is the file's last part: length, the 12 bytes, four zero bytes.
  EXPECT_EQ(text.substr(text.size() - 20), std::string("\0\0\0\x0C"
                                                       "BGM_LP_DARK1\0\0\0\0",
                                                       20));
}

TEST_F(StageSettingsDialog, CancelAndTheCloseBoxChangeNothing) {
  const Stage before = stage();
  Run([&](QDialog&, DialogControls& c) {
    c.background->setText(QStringLiteral("5"));
    c.cancel->click();
  });
  Run([&](QDialog& dialog, DialogControls& c) {
    c.background->setText(QStringLiteral("5"));
    dialog.close();
  });
  EXPECT_EQ(stage(), before);
}

TEST_F(StageSettingsDialog, OutOfRangeValuesOfTheFileAreShownAndRefusedUntilChanged) {
  Stage stage = fixture::MakeRichStage();
  stage.background_id = 5000;
  // Loading accepts values that the dialog refuses, so both fields start out invalid here.
  stage.bgm_name = std::string("bad\x01", 4);
  harness_.Open("odd.dat", fixture::BuildStageFile(stage));
  Run([&](QDialog&, DialogControls& c) {
    EXPECT_EQ(c.background->text(), QStringLiteral("5000"));
    EXPECT_EQ(c.bgm->currentText(), QString::fromLatin1("bad\x01", 4));
    // Only the background is reported, although the name is bad too. Once it is 10, the second
    // click gets as far as the name, and the third is accepted, which leaves exactly two messages
    // in that order.
    c.ok->click();  // background refused
    c.background->setText(QStringLiteral("10"));
    c.ok->click();  // name refused
    c.bgm->setEditText(QStringLiteral("good"));
    c.ok->click();
  });
  EXPECT_EQ(harness_.services.messages,
            (std::vector<QString>{QStringLiteral("无效背景编号"), QStringLiteral("无效BGM名称")}));
  // The local variable stage hides the fixture's method of that name, hence this->.
  EXPECT_EQ(this->stage().background_id, 10u);
  EXPECT_EQ(this->stage().bgm_name, std::string("good"));
}

}  // namespace
}  // namespace quillmere::testing
