// The main window's map handlers: scrolling, clicks on the map and the cell inspector.
#include "app/main_dlg.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "app/control_ids.h"

namespace quillmere {

void CMainDlg::ConnectMapEvents() {
  // Not connected yet (built next): scrollRequest of bars 1002 and 1003 to OnMapScroll, button
  // 1032 to ApplyCell. Left-button presses on the window already reach OnMapClick
  // (mousePressEvent).
}

void CMainDlg::OnMapScroll(int /*request*/, int /*thumb_position*/, platform::ScrollBar* /*bar*/) {
  // Built next: NewScrollPosition, SetPosition, RedrawMap.
}

void CMainDlg::OnMapClick(Qt::KeyboardModifiers /*modifiers*/, QPoint /*point*/) {
  // Built next: ApplyCell, then picking inside the view or clearing the selection outside it.
}

void CMainDlg::ShowCell() {
  // So far only the empty inspector, which is what every load shows (nothing is selected after
  // it). Showing a selected cell (ShowCellTexts) is built next.
  for (int id : kInspectorIds) {
    if (auto* edit = control<QLineEdit>(id)) edit->clear();
    if (auto* combo = control<QComboBox>(id)) combo->setEditText(QString());
  }
  apply_cell_->setEnabled(false);
}

void CMainDlg::ApplyCell() {
  // Built next: with a cell selected, ApplyCellTexts from the inspector, then ShowCell and a
  // redraw. Nothing can be selected before then.
}

}  // namespace quillmere
