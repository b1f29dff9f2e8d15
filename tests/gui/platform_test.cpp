/*
 * Checks the layer that puts dialog templates and scroll bars on top of Qt, with no main window
 * opened. The first tests pin the arithmetic from dialog units to pixels, and the dialog builder
 * tests then use the same conversion to work out where each control must lie. The scroll bar tests
 * separate what a user asks for from what the bar holds, since a request moves nothing until a
 * handler sets the position. The file dialog and modal tests run on ScriptedServices, whose
 * answers and scripts are queued before the call and whose recorded questions are read after it.
 */
#include "app/control_ids.h"
#include "app/dialog_templates.h"
#include "platform/dialog_builder.h"
#include "platform/dialog_units.h"
#include "platform/scroll_bar.h"
#include "platform/services.h"
#include "support/qt/scripted_services.h"
#include "support/stage_builder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace quillmere::platform {
namespace {

// The control of a template with this id, or nullptr.
const ControlTemplate* FindControlTemplate(const DialogTemplate& dialog, int id) {
  // The result points into the template passed in, so it is good only while that template lives.
  // The callers read rect within the same expression and without a null check, so the id must be
  // in the template.
  for (const ControlTemplate& control : dialog.controls) {
    if (control.id == id) return &control;
  }
  return nullptr;
}

// The view has no rectangle of its own here: its width is taken from the horizontal bar and its
// height from the vertical bar.
TEST(DialogUnits, MainWindowViewIs466By240Pixels) {
  const BaseUnits units = TemplateBaseUnits(MainDialogTemplate());
  const QRect h =
      DluRectToPixels(FindControlTemplate(MainDialogTemplate(), kIdHorizontalBar)->rect, units);
  const QRect v =
      DluRectToPixels(FindControlTemplate(MainDialogTemplate(), kIdVerticalBar)->rect, units);
  EXPECT_EQ(h.width(), 466);
  EXPECT_EQ(v.height(), 240);
  // The bars meet: the vertical bar's right edge is the horizontal bar's left edge, and the
  // horizontal bar's bottom edge the vertical bar's top.
  EXPECT_EQ(v.left() + v.width(), h.left());
  EXPECT_EQ(h.top() + h.height(), v.top());
}

TEST(DialogUnits, MapsEachCoordinateWithRounding) {
  const BaseUnits units = TemplateBaseUnits("MS UI GOTHIC", 9);
  // px_x = MulDiv(dlu, 466 * 4 / 312, 4): 156 -> 233 exactly, 619 -> 924.5 rounded up.
  const std::vector<std::tuple<int, int, int>> cases = {
      {156, 233, 234}, {619, 925, 929}, {349, 521, 524}, {1, 1, 2}, {0, 0, 0}, {3, 4, 5}};
  // Down, a unit comes to 1.5 pixels: 619 gives 928.5 and so 929, and 3 gives 4.5 and so 5. Across
  // it is a little less, so 3 gives 4.48 and stays at 4.
  for (const auto& [dlu, px_x, px_y] : cases) {
    EXPECT_EQ(DluToPixelsX(dlu, units), px_x) << dlu;
    EXPECT_EQ(DluToPixelsY(dlu, units), px_y) << dlu;
  }
  EXPECT_EQ(MulDiv(-5, 3, 2), -8);  // -7.5, halves away from zero
  // A zero divisor yields 0 instead of a division by zero.
  EXPECT_EQ(MulDiv(5, 3, 0), 0);
}

TEST(DialogUnits, FontNameIsCaseInsensitiveAndUnknownFontsAreMeasured) {
  const BaseUnits upper = TemplateBaseUnits("MS UI GOTHIC", 9);
  const BaseUnits lower = TemplateBaseUnits("ms ui gothic", 9);
  EXPECT_EQ(DluToPixelsX(312, lower), DluToPixelsX(312, upper));
  // The size of a measured font depends on the fonts installed, so only a result above zero can be
  // demanded.
  const BaseUnits other = TemplateBaseUnits("No Such Font", 9);
  EXPECT_GT(DluToPixelsX(4, other), 0);
  EXPECT_GT(DluToPixelsY(8, other), 0);
}

// The fonts of the other templates keep their base units too, so the object editor's upper part
// and its panels are laid out as their templates say, not as the larger Linux font would measure.
TEST(DialogUnits, TemplateFontsKeepTheirBaseUnits) {
  // A dialog unit is a quarter of the base width and an eighth of the base height, so 4 units
  // across and 8 down give the base units themselves.
  const std::vector<std::tuple<const char*, int, int, int>> cases = {
      // font, points, pixels of 4 units across, pixels of 8 units down
      {"MS Shell Dlg", 8, 6, 13},
      {"宋体", 9, 6, 12},
      {"MS GOTHIC", 9, 6, 12},
  };
  for (const auto& [font, points, px_x, px_y] : cases) {
    const BaseUnits units = TemplateBaseUnits(font, points);
    EXPECT_EQ(DluToPixelsX(4, units), px_x) << font;
    EXPECT_EQ(DluToPixelsY(8, units), px_y) << font;
  }
}

// One control for each case the builder tests look up by id: 13 is sorted, 14 disabled, 16 hidden,
// and 11, 15 and 17 are no tab stops. The order of the entries matters too, because the tab order
// is expected to follow it.
DialogTemplate SmallTemplate() {
  return DialogTemplate{
      500,
      "Test",
      "MS UI GOTHIC",
      9,
      100,
      60,
      kDialogFixedFrame,
      {
          {11, ControlKind::kStatic, "ラベル", kStyleNone, {4, 4, 40, 8}},
          {12, ControlKind::kEdit, "abc", kTabStop | kBorder, {50, 4, 40, 12}},
          {13, ControlKind::kDropDownCombo, "", kTabStop | kSorted, {50, 20, 40, 80}},
          {14, ControlKind::kAutoCheckBox, "check", kTabStop | kDisabled, {4, 20, 40, 10}},
          {15, ControlKind::kGroupBox, "group", kStyleNone, {2, 34, 96, 24}},
          {16, ControlKind::kPushButton, "hidden", kTabStop | kHidden, {4, 40, 40, 12}},
          {17, ControlKind::kEdit, "", kMultiLine | kReadOnly | kVScroll, {50, 40, 40, 16}},
          {18, ControlKind::kDefPushButton, "OK", kTabStop, {50, 44, 40, 12}},
      }};
}

TEST(DialogBuilder, MakesEveryControlFindableByIdAtItsPlace) {
  QDialog dialog;
  BuildDialog(&dialog, SmallTemplate());
  const BaseUnits units = TemplateBaseUnits(SmallTemplate());
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Test"));
  // With this font 100 units across are 149.4 pixels, so 149, and 60 down are 90.
  EXPECT_EQ(dialog.size(), QSize(DluToPixelsX(100, units), DluToPixelsY(60, units)));
  // Naming the data member directly keeps the temporary template alive for the whole loop.
  for (const ControlTemplate& control : SmallTemplate().controls) {
    QWidget* widget = FindControl(&dialog, control.id);
    ASSERT_NE(widget, nullptr) << control.id;
    EXPECT_EQ(widget->objectName(), QString::number(control.id));
    EXPECT_EQ(ControlId(widget), control.id);
    QRect expected = DluRectToPixels(control.rect, units);
    // The template height of a drop-down combo includes its opened list. The closed field is 12
    // units high, so 18 pixels are expected here and not the 120 of the 80 units in the template.
    if (control.kind == ControlKind::kDropDownCombo) expected.setHeight(DluToPixelsY(12, units));
    EXPECT_EQ(widget->geometry(), expected) << control.id;
  }
  EXPECT_EQ(FindControl(&dialog, 99), nullptr);
  EXPECT_EQ(Control<QLineEdit>(&dialog, 11), nullptr);  // 11 is a label
  EXPECT_EQ(Control<QLabel>(&dialog, 11)->text(), QStringLiteral("ラベル"));
  EXPECT_EQ(Control<QLineEdit>(&dialog, 12)->text(), QStringLiteral("abc"));
  EXPECT_TRUE(Control<QComboBox>(&dialog, 13)->isEditable());
  EXPECT_FALSE(Control<QCheckBox>(&dialog, 14)->isEnabled());
  // The dialog is not shown, so isVisible() would be false for every control; isHidden() tells the
  // one hidden on purpose.
  EXPECT_TRUE(Control<QPushButton>(&dialog, 16)->isHidden());
  EXPECT_TRUE(Control<QPlainTextEdit>(&dialog, 17)->isReadOnly());
  EXPECT_TRUE(Control<QPushButton>(&dialog, 18)->isDefault());
  // Labels and group boxes let presses through to the dialog.
  EXPECT_TRUE(Control<QLabel>(&dialog, 11)->testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_TRUE(Control<QGroupBox>(&dialog, 15)->testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_FALSE(Control<QLineEdit>(&dialog, 12)->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST(DialogBuilder, TabOrderFollowsTheTemplateForTabStopsOnly) {
  QDialog dialog;
  BuildDialog(&dialog, SmallTemplate());
  EXPECT_EQ(FindControl(&dialog, 12)->nextInFocusChain(), FindControl(&dialog, 13));
  EXPECT_EQ(FindControl(&dialog, 11)->focusPolicy(), Qt::NoFocus);
  // A QPlainTextEdit takes the Tab focus by default, so the builder has to remove it when the
  // template has no kTabStop.
  EXPECT_FALSE(FindControl(&dialog, 17)->focusPolicy() & Qt::TabFocus);
  EXPECT_TRUE(FindControl(&dialog, 12)->focusPolicy() & Qt::TabFocus);
}

TEST(DialogBuilder, SortedComboInsertsInOrderAndKeepsTheEditText) {
  QDialog dialog;
  BuildDialog(&dialog, SmallTemplate());
  auto* combo = Control<QComboBox>(&dialog, 13);
  // Set before the items, because Qt makes the first item added to an empty combo box current,
  // which would overwrite the typed text.
  combo->setEditText(QStringLiteral("typed"));
  for (const char* text : {"b", "C", "a", "B"}) AddComboItem(combo, QString::fromLatin1(text));
  QStringList items;
  for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
  // Case is ignored in the order: the list grows from b to b C, then a b C, then a b B C. Plain
  // character codes would put B and C before a.
  EXPECT_EQ(items, (QStringList{"a", "b", "B", "C"}));
  EXPECT_EQ(combo->currentText(), QStringLiteral("typed"));
}

TEST(DialogBuilder, UnsortedListSelectsNothingWhenItemsAreAdded) {
  QDialog dialog;
  BuildDialog(&dialog, MainDialogTemplate());
  auto* combo = Control<QComboBox>(&dialog, kIdDisplayMode);
  AddComboItem(combo, QStringLiteral("z"));
  AddComboItem(combo, QStringLiteral("a"));
  EXPECT_EQ(combo->itemText(0), QStringLiteral("z"));
  // A bare QComboBox would have selected "z" as its first item; the added items must leave the
  // choice empty.
  EXPECT_EQ(combo->currentIndex(), -1);
}

// A bar with range [0, 99] and the page size 1, as after loading a map 100 pixels wider than
// the view.
// The Qt slider under a ScrollBar: what Qt draws and where a drag of the thumb arrives.
QScrollBar& AsQt(ScrollBar& bar) { return bar; }

TEST(ScrollBar, PageSizeIsReducedToThePositionsAndNotEnlargedLater) {
  ScrollBar bar(Qt::Horizontal);
  // The page size is cut to the number of positions, max - min + 1, and the cut value is what the
  // bar keeps. The 466 is therefore forgotten, and widening the range afterwards leaves the page
  // at 1.
  bar.SetPageSize(466);  // range still 0..0: one position
  EXPECT_EQ(bar.PageSize(), 1);
  bar.SetRange(0, 99);
  EXPECT_EQ(bar.PageSize(), 1);
  EXPECT_EQ(bar.Limit(), 99);
  bar.SetPageSize(10);
  EXPECT_EQ(bar.PageSize(), 10);
  // The limit is the last position at which a whole page still fits: 99 - 10 + 1 = 90.
  EXPECT_EQ(bar.Limit(), 90);
  bar.SetRange(0, 4);  // five positions
  EXPECT_EQ(bar.PageSize(), 5);
  EXPECT_EQ(bar.Limit(), 0);
  bar.SetRange(0, 99);
  EXPECT_EQ(bar.PageSize(), 5);
  // The page stays at the 5 it was cut to, so the limit is 99 - 5 + 1 = 95.
  EXPECT_EQ(bar.Limit(), 95);
}

TEST(ScrollBar, PositionsOutsideAreBroughtToTheNearerEnd) {
  ScrollBar bar(Qt::Vertical);
  bar.SetRange(0, 99);
  bar.SetPageSize(10);
  const std::vector<std::pair<int64_t, int>> cases = {{-5, 0},  {0, 0},   {50, 50},
                                                      {90, 90}, {91, 90}, {int64_t{1} << 40, 90}};
  // The last case needs the clamp to come before any narrowing to int: the low 32 bits of 2 to the
  // power 40 are zero, so a truncated value would end at 0 instead of 90.
  for (const auto& [asked, held] : cases) {
    bar.SetPosition(asked);
    EXPECT_EQ(bar.Position(), held) << asked;
    EXPECT_EQ(AsQt(bar).value(), held) << asked;
  }
  bar.SetPosition(80);
  // The new limit is 50 - 10 + 1, and the range change alone must pull the position back from 80,
  // with no further SetPosition.
  bar.SetRange(0, 50);  // limit 41
  EXPECT_EQ(bar.Position(), 41);
}

TEST(ScrollBar, UserActionsBecomeRequestsAndDoNotMoveTheBar) {
  ScrollBar bar(Qt::Horizontal);
  bar.SetRange(0, 99);
  bar.SetPosition(50);
  std::vector<std::pair<int, int>> requests;
  QObject::connect(&bar, &ScrollBar::scrollRequest,
                   [&](int request, int thumb) { requests.emplace_back(request, thumb); });
  const std::vector<std::pair<QAbstractSlider::SliderAction, int>> actions = {
      {QAbstractSlider::SliderSingleStepSub, kLineUp},
      {QAbstractSlider::SliderSingleStepAdd, kLineDown},
      {QAbstractSlider::SliderPageStepSub, kPageUp},
      {QAbstractSlider::SliderPageStepAdd, kPageDown},
      {QAbstractSlider::SliderToMinimum, kToTop},
      {QAbstractSlider::SliderToMaximum, kToBottom},
  };
  for (const auto& [action, request] : actions) {
    requests.clear();
    bar.triggerAction(action);
    // An ASSERT, because requests[0] is read next; exactly one request may come from each action.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].first, request);
    EXPECT_EQ(bar.Position(), 50);
    EXPECT_EQ(AsQt(bar).value(), 50);
  }
  requests.clear();
  // The dragged place travels only in the request's thumb argument; Qt's own value must be back at
  // 50 afterwards.
  AsQt(bar).setSliderPosition(70);  // a drag of the thumb
  ASSERT_EQ(requests.size(), 1u);
  // The braces turn the enumerator into an int, so that both pairs have the same type.
  EXPECT_EQ(requests[0], std::make_pair(int{kThumbTrack}, 70));
  EXPECT_EQ(AsQt(bar).value(), 50);
}

TEST(ScrollBar, AHandlerThatSetsThePositionMovesTheBar) {
  ScrollBar bar(Qt::Horizontal);
  bar.SetRange(0, 99);
  bar.SetPosition(50);
  QObject::connect(&bar, &ScrollBar::scrollRequest, [&](int request, int thumb) {
    // Runs while the bar is still handling the user's action, so a position set here must survive
    // the bar's habit of staying where it was.
    bar.SetPosition(NewScrollPosition(bar.State(), request, thumb));
  });
  bar.triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(bar.Position(), 51);  // page size 1
  EXPECT_EQ(AsQt(bar).value(), 51);
  AsQt(bar).setSliderPosition(80);
  EXPECT_EQ(bar.Position(), 80);
  bar.triggerAction(QAbstractSlider::SliderToMaximum);
  EXPECT_EQ(AsQt(bar).value(), 99);
}

TEST(FileFilter, PipeSeparatedFiltersBecomeQtFilters) {
  // The text is a run of pairs, description then patterns, closed by a double bar. A description
  // that already shows its pattern is kept and otherwise the patterns are appended, with
  // semicolons turned into spaces. "*.*" becomes "*", since in Qt it would miss names without a
  // dot.
  EXPECT_EQ(QtNameFilters(QStringLiteral("MAP FILE(*.dat)|*.dat|All Files(*.*)|*.*||")),
            (QStringList{"MAP FILE(*.dat)", "All Files(*)"}));
  EXPECT_EQ(QtNameFilters(QStringLiteral("Bitmap File(*.bmp)|*.bmp||")),
            (QStringList{"Bitmap File(*.bmp)"}));
  EXPECT_EQ(QtNameFilters(QStringLiteral("Pictures|*.bmp;*.png||")),
            (QStringList{"Pictures (*.bmp *.png)"}));
  EXPECT_TRUE(QtNameFilters(QString()).isEmpty());
}

TEST(FileFilter, DefaultExtensionIsAddedOnlyToANameWithout) {
  const std::vector<std::tuple<QString, QString, QString>> cases = {
      {"/tmp/out", "dat", "/tmp/out.dat"},
      {"/tmp/out.dat", "dat", "/tmp/out.dat"},
      {"/tmp/out.bin", "dat", "/tmp/out.bin"},
      {"/tmp/a.b/out", "bmp", "/tmp/a.b/out.bmp"},
      {"/tmp/out", "", "/tmp/out"},
      {"out", "dat", "out.dat"},
  };
  // Only the last part of the path counts, so the dot in the folder "a.b" does not pass for an
  // extension. A different extension is kept, and an empty default adds nothing, not even a dot.
  for (const auto& [path, extension, expected] : cases) {
    EXPECT_EQ(WithDefaultExtension(path, extension), expected) << path.toStdString();
  }
}

TEST(Services, SaveDialogAsksAgainWhenReplacingIsDeclined) {
  fixture::TempDir dir;
  const std::string existing = dir.Write("old.dat", std::vector<uint8_t>{1});
  ScriptedServices services;
  services.save_answers = {QString::fromStdString(dir.File("old")),
                           QString::fromStdString(dir.File("new"))};
  services.overwrite_answers = {false};
  // "old" becomes "old.dat" before the check for an existing file, or the clash would go
  // unnoticed. The refusal opens the dialog again, and "new.dat" does not exist, so the single
  // overwrite answer is enough.
  const QString path =
      GetSaveFileName(services, nullptr, {QStringLiteral("MAP FILE(*.dat)|*.dat||"), "dat", true});
  EXPECT_EQ(path, QString::fromStdString(dir.File("new.dat")));
  ASSERT_EQ(services.overwrite_questions.size(), 1u);
  EXPECT_EQ(services.overwrite_questions[0], QString::fromStdString(existing));
  EXPECT_EQ(services.save_requests.size(), 2u);
}

TEST(Services, SaveDialogWithoutConfirmationDoesNotAsk) {
  fixture::TempDir dir;
  dir.Write("old.dat", std::vector<uint8_t>{1});
  ScriptedServices services;
  services.save_answers = {QString::fromStdString(dir.File("old.dat"))};
  EXPECT_FALSE(GetSaveFileName(services, nullptr, {QStringLiteral("x|*||"), "", false}).isNull());
  EXPECT_TRUE(services.overwrite_questions.empty());
  // The one scripted answer is used up, so this run counts as cancelled, which the caller sees as
  // a null string.
  EXPECT_TRUE(GetSaveFileName(services, nullptr, {QStringLiteral("x|*||"), "", false}).isNull());
}

TEST(Services, FileErrorTextNamesTheFileOnce) {
  EXPECT_EQ(FileErrorText("/a/b.dat", "cannot create /a/b.dat: Permission denied"),
            QStringLiteral(
                "ファイルを保存できませんでした。\ncannot create /a/b.dat: Permission denied"));
  // The path gets a line of its own only when the message does not already contain it.
  EXPECT_EQ(FileErrorText("/a/b.dat", "disk full"),
            QStringLiteral("ファイルを保存できませんでした。\n/a/b.dat\ndisk full"));
}

// Qt's own texts are Japanese: the buttons of a message box and of the file dialog.
TEST(Services, QtsOwnTextsAreJapanese) {
  QMessageBox box(QMessageBox::Question, QStringLiteral("Quillmere"), QStringLiteral("?"),
                  QMessageBox::Yes | QMessageBox::No);
  // Only part of the text is compared, because a button's text can also carry a keyboard mnemonic.
  EXPECT_TRUE(box.button(QMessageBox::Yes)->text().contains(QStringLiteral("はい")))
      << box.button(QMessageBox::Yes)->text().toStdString();
  EXPECT_TRUE(box.button(QMessageBox::No)->text().contains(QStringLiteral("いいえ")));
  QFileDialog dialog;
  // The Qt dialog is forced, because a native one would offer no QPushButton children to search.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  QStringList buttons;
  for (const QPushButton* button : dialog.findChildren<QPushButton*>()) buttons << button->text();
  EXPECT_TRUE(buttons.join(' ').contains(QStringLiteral("キャンセル")))
      << buttons.join(' ').toStdString();
}

TEST(Services, ScriptedModalRunEndsADialogTheScriptLeavesOpen) {
  ScriptedServices services;
  QDialog accepted;
  services.dialog_scripts.push_back([](QDialog& dialog) { dialog.accept(); });
  EXPECT_EQ(services.RunModal(accepted), QDialog::Accepted);
  QDialog left_open;
  // The script does nothing, so RunModal has to close the dialog itself and report a rejection;
  // otherwise the test would wait for a user. Each run uses up one script, which is why the
  // accepting one above has no effect here.
  services.dialog_scripts.push_back([](QDialog&) {});
  EXPECT_EQ(services.RunModal(left_open), QDialog::Rejected);
  EXPECT_FALSE(left_open.isVisible());
  QDialog without_script;
  EXPECT_EQ(services.RunModal(without_script), QDialog::Rejected);
}

}  // namespace
}  // namespace quillmere::platform

namespace quillmere::platform {
namespace {

// A newly set text shows from its start, so a
// long word such as "0x80000000" in a narrow field keeps its "0x" in view.
TEST(SetFieldText, PutsTheCaretAtTheStartOfEditsAndEditableCombos) {
  QLineEdit edit;
  edit.resize(30, 20);
  SetFieldText(&edit, QStringLiteral("0x80000000 and more"));
  EXPECT_EQ(edit.text(), QStringLiteral("0x80000000 and more"));
  // QLineEdit leaves the caret at the end of a newly set text, and a narrow field would then
  // scroll to show the tail.
  EXPECT_EQ(edit.cursorPosition(), 0);

  QComboBox combo;
  combo.setEditable(true);
  combo.addItem(QStringLiteral("0 - [普通]"));
  combo.resize(40, 20);
  // The text matches no item of the list, so it has to go into the edit field and not be looked up
  // as an entry.
  SetFieldText(&combo, QStringLiteral("5 - [略大] long label"));
  EXPECT_EQ(combo.currentText(), QStringLiteral("5 - [略大] long label"));
  EXPECT_EQ(combo.lineEdit()->cursorPosition(), 0);
}

}  // namespace
}  // namespace quillmere::platform
