// The main window's object list and its commands.
#include "app/main_dlg.h"

#include <QTreeWidget>

namespace quillmere {

void CMainDlg::ConnectObjectEvents() {
  // Not connected yet (built next): tab 1005's currentChanged to OnObjectTabChanged, the list's
  // row changes to OnObjectListItemChanged, buttons 1050 to 1054 to their commands.
}

void CMainDlg::FillObjectList() {
  // So far the list is only emptied after a load; its columns and rows for the current tab
  // (ObjectColumns, ObjectRowTexts) are built next.
  object_list_->clear();
  object_list_->setColumnCount(0);
}

void CMainDlg::SelectObjectRow(int /*row*/) {
  // Built next.
}

void CMainDlg::OnObjectTabChanged(int /*tab*/) {
  // Built next: FillObjectList.
}

void CMainDlg::OnObjectListItemChanged(int /*row*/) {
  // Built next.
}

void CMainDlg::OnMoveObjectUp() {
  // Built next.
}

void CMainDlg::OnMoveObjectDown() {
  // Built next.
}

void CMainDlg::OnDeleteObject() {
  // Built next.
}

void CMainDlg::OnEditObject() {
  // Built next.
}

void CMainDlg::OnAddObject() {
  // Built next.
}

}  // namespace quillmere
