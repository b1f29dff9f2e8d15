// Driving the object list and the object editor as a user would: clicking rows, scripting the
// editor dialog, reading the list's rows.
#pragma once

#include "objects/qt/dlg_oo.h"
#include "platform/scripted_services.h"
#include "window_harness.h"

#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QStringList>
#include <QTabWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace quillmere::testing {

// A 100 x 50 map (1600 x 800 pixels) in the 466 x 240 view: the bars reach 1133 and 559.
inline Stage WideStage() { return fixture::MakeBlankStage(100, 50); }

// The tab the user clicks.
inline void ChooseTab(WindowHarness& harness, int tab) {
  harness.object_tabs()->setCurrentIndex(tab);
  QApplication::processEvents();
}

// A left click on a row of the list, as the user makes it (the row is scrolled into view first).
inline void ClickRow(WindowHarness& harness, int row) {
  QTreeWidget* list = harness.object_list();
  QTreeWidgetItem* item = list->topLevelItem(row);
  ASSERT_NE(item, nullptr) << "row " << row;
  list->scrollToItem(item);
  // Near the row's left end: the row is wider than the list when its columns are.
  const QRect rect = list->visualItemRect(item);
  const QPointF point(rect.left() + 10, rect.center().y());
  QMouseEvent press(QEvent::MouseButtonPress, point, list->viewport()->mapToGlobal(point),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(list->viewport(), &press);
  QMouseEvent release(QEvent::MouseButtonRelease, point, list->viewport()->mapToGlobal(point),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(list->viewport(), &release);
}

// The texts of every column of a row.
inline QStringList RowTexts(const QTreeWidget* list, int row) {
  QStringList texts;
  const QTreeWidgetItem* item = list->topLevelItem(row);
  if (item == nullptr) return texts;
  for (int c = 0; c < list->columnCount(); ++c) texts << item->text(c);
  return texts;
}

// The selected rows, in order.
inline std::vector<int> SelectedRows(const QTreeWidget* list) {
  std::vector<int> rows;
  for (int row = 0; row < list->topLevelItemCount(); ++row) {
    if (list->topLevelItem(row)->isSelected()) rows.push_back(row);
  }
  return rows;
}

// Whether a row lies at least partly in the list's visible part.
inline bool RowShows(const QTreeWidget* list, int row) {
  const QRect rect = list->visualItemRect(list->topLevelItem(row));
  return rect.isValid() && rect.intersects(list->viewport()->rect());
}

// The user picks an entry of a drop-down list.
inline void PickEntry(QComboBox* combo, int entry) {
  combo->setCurrentIndex(entry);
  emit combo->activated(entry);
}

// The next object editor run: the script gets the dialog, and OK is pressed after it unless ok is
// false (then Cancel is pressed).
inline void ScriptEditor(platform::ScriptedServices& services,
                         std::function<void(CDlgOO&)> script = {}, bool ok = true) {
  services.dialog_scripts.push_back([script, ok](QDialog& dialog) {
    auto* editor = qobject_cast<CDlgOO*>(&dialog);
    ASSERT_NE(editor, nullptr);
    if (script) script(*editor);
    platform::Control<QAbstractButton>(editor, ok ? 1 : 2)->click();
  });
}

}  // namespace quillmere::testing
