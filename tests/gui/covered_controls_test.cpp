// No control that the user clicks lies under another widget: for every dialog of the program, the
// widget under the centre of each button, check box, edit, combo box, list, scroll bar and tab is
// that control.
#include "app/dialog_templates.h"
#include "app/dlg_about.h"
#include "app/dlg_mappro.h"
#include "objects/qt/dlg_oo.h"
#include "objects/qt/object_editor_templates.h"
#include "real_input.h"
#include "window_harness.h"

#include <QApplication>
#include <QTabBar>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quillmere::testing {
namespace {

using platform::ControlKind;

bool IsClickable(ControlKind kind) {
  return kind != ControlKind::kStatic && kind != ControlKind::kIcon &&
         kind != ControlKind::kGroupBox;
}

// Checks every clickable control of a template built into container.
void ExpectEveryControlReachable(const QWidget* container, const platform::DialogTemplate& dialog,
                                 const std::string& where) {
  int checked = 0;
  for (const platform::ControlTemplate& control : dialog.controls) {
    if (!IsClickable(control.kind)) continue;
    const QWidget* widget = platform::FindControl(container, control.id);
    ASSERT_NE(widget, nullptr) << where << ": control " << control.id;
    if (!widget->isVisible()) continue;
    if (control.kind == ControlKind::kTabControl) {
      // The pane of the tab control lies beneath the list by design; its tabs are what is clicked.
      const QTabBar* bar = qobject_cast<const QTabWidget*>(widget)->tabBar();
      for (int tab = 0; tab < bar->count(); ++tab) {
        EXPECT_TRUE(bar->isAncestorOf(WidgetUnder(bar, bar->tabRect(tab).center())) ||
                    WidgetUnder(bar, bar->tabRect(tab).center()) == bar)
            << where << ": tab " << tab << " of " << control.id << " is covered";
        ++checked;
      }
      continue;
    }
    const QWidget* under = WidgetUnder(widget, widget->rect().center());
    EXPECT_TRUE(under == widget || widget->isAncestorOf(under))
        << where << ": control " << control.id << " is covered by " << NameUnderCentre(widget);
    ++checked;
  }
  EXPECT_GT(checked, 0) << where;
}

struct DialogCase {
  const char* name;
  int kind;  // the object editor's kind; -1 for the other dialogs
};

// The case by its name in test output, instead of its bytes.
void PrintTo(const DialogCase& c, std::ostream* os) { *os << c.name; }

const DialogCase kDialogs[] = {
    {"ObjectEditorFoe", 0},  {"ObjectEditorEventPoint", 1},  {"ObjectEditorSupply", 2},
    {"ObjectEditorBoss", 3}, {"ObjectEditorSpecialItem", 4},
};

class EditorControls : public ::testing::TestWithParam<DialogCase> {};

TEST_P(EditorControls, NoneIsCovered) {
  CDlgOO dialog(nullptr);
  const int kind = GetParam().kind;
  switch (kind) {
    case 0:
      dialog.record = FoeRecord{.kind = 3, .group = 2};
      break;
    case 1:
      dialog.record = EventPointRecord{.kind = 4};
      break;
    case 2:
      dialog.record = SupplyRecord{.kind = 3};
      break;
    case 3:
      dialog.record = BossRecord{.kind = 2};
      break;
    default:
      dialog.record = SpcobjRecord{.kind = 1};
      break;
  }
  dialog.show();
  QApplication::processEvents();
  ExpectEveryControlReachable(&dialog, ObjectEditorTemplate(), GetParam().name);
  ASSERT_NE(dialog.panel(), nullptr);
  ExpectEveryControlReachable(dialog.panel(), *ObjectPanelTemplate(static_cast<ObjectTab>(kind)),
                              GetParam().name);
  // OK and キャンセル answer the mouse: a click on キャンセル closes the dialog.
  ASSERT_TRUE(ReachesCentre(platform::Control<QWidget>(&dialog, 1)));
  Click(platform::Control<QWidget>(&dialog, 2));
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

INSTANTIATE_TEST_SUITE_P(Kinds, EditorControls, ::testing::ValuesIn(kDialogs),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MainWindowControls, NoneIsCovered) {
  WindowHarness harness;
  harness.OpenStage(fixture::MakeRichStage());
  harness.Show();
  ExpectEveryControlReachable(harness.window.get(), MainDialogTemplate(), "main window");
}

TEST(AboutBoxControls, NoneIsCovered) {
  CDlgAbout about(QIcon(), nullptr);
  about.show();
  QApplication::processEvents();
  ExpectEveryControlReachable(&about, AboutDialogTemplate(), "about box");
}

TEST(StageSettingsControls, NoneIsCovered) {
  platform::ScriptedServices services;
  CDlgMappro settings(services, nullptr);
  settings.show();
  QApplication::processEvents();
  ExpectEveryControlReachable(&settings, StageSettingsTemplate(), "stage settings");
}

}  // namespace
}  // namespace quillmere::testing
