// Driving the object list and the object editor as a user would: clicking rows, scripting the
// editor dialog, reading the list's rows.
#pragma once

#include "objects/qt/dlg_oo.h"
#include "support/qt/scripted_services.h"
#include "window_harness.h"

#include <QApplication>
#include <QComboBox>
#include <QIcon>
#include <QImage>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QStringList>
#include <QTabWidget>
#include <QTableView>

#include <gtest/gtest.h>

#include <algorithm>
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

// The number of rows the list shows, and the index of a row's first column.
inline int RowCount(const QTableView* list) { return list->model()->rowCount(); }
inline QModelIndex RowIndex(const QTableView* list, int row) {
  return list->model()->index(row, 0);
}

// The rectangle of a row in the list's viewport (invalid for a row that does not exist).
inline QRect RowRect(const QTableView* list, int row) {
  const QModelIndex first = RowIndex(list, row);
  if (!first.isValid()) return QRect();
  const QRect left = list->visualRect(first);
  const QRect right = list->visualRect(list->model()->index(row, list->model()->columnCount() - 1));
  return left.united(right);
}

// A left click on a row of the list, as the user makes it (the row is scrolled into view first).
inline void ClickRow(WindowHarness& harness, int row) {
  QTableView* list = harness.object_list();
  const QModelIndex index = RowIndex(list, row);
  ASSERT_TRUE(index.isValid()) << "row " << row;
  list->scrollTo(index);
  // Near the row's left end: the row is wider than the list when its columns are.
  const QRect rect = list->visualRect(index);
  ClickAt(list->viewport(), QPoint(rect.left() + 10, rect.center().y()));
}

// The texts of every column of a row.
inline QStringList RowTexts(const QTableView* list, int row) {
  QStringList texts;
  if (row < 0 || row >= RowCount(list)) return texts;
  for (int c = 0; c < list->model()->columnCount(); ++c) {
    texts << list->model()->index(row, c).data().toString();
  }
  return texts;
}

// The header text of a column.
inline QString HeaderText(const QTableView* list, int column) {
  return list->model()->headerData(column, Qt::Horizontal).toString();
}

// The icon a row shows in its first column (a null icon when it has none).
inline QIcon RowIcon(const QTableView* list, int row) {
  return RowIndex(list, row).data(Qt::DecorationRole).value<QIcon>();
}
inline QImage RowIconImage(const QTableView* list, int row) {
  return RowIcon(list, row).pixmap(16, 16).toImage();
}

// The selected rows, in order.
inline std::vector<int> SelectedRows(const QTableView* list) {
  std::vector<int> rows;
  for (const QModelIndex& index : list->selectionModel()->selectedRows()) {
    rows.push_back(index.row());
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

// The row of the list's current item, or -1.
inline int CurrentRow(const QTableView* list) {
  const QModelIndex current = list->currentIndex();
  return current.isValid() ? current.row() : -1;
}

// Whether a row lies at least partly in the list's visible part.
inline bool RowShows(const QTableView* list, int row) {
  const QRect rect = RowRect(list, row);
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
    // OK or キャンセル clicked with the mouse, where the user sees them.
    Click(platform::Control<QAbstractButton>(editor, ok ? 1 : 2));
  });
}

}  // namespace quillmere::testing
