// The main window's clipboard commands: Ctrl+C and Ctrl+X put the selection on the clipboard as a
// fragment's text (text/plain and a private type, so another window, another stage or a script can
// take it), Ctrl+V pastes a fragment at the selected cell, Ctrl+D duplicates the selection to its
// right, Delete deletes the selected objects. Each is one undo step.
#include "app/main_dlg.h"
#include "editing/fragment_edits.h"
#include "exchange/stage_fragment.h"
#include "objects/qt/object_list_model.h"
#include "platform/dialog_builder.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMimeData>
#include <QTableView>

#include <string>

namespace quillmere {
namespace {

using platform::Utf8;

}  // namespace

void CMainDlg::ConnectClipboardEvents() {
  const auto add_key = [this](const QKeySequence& key, auto handler) {
    auto* action = new QAction(this);
    action->setShortcut(key);
    // Window-wide; a text field takes its own editing keys (copy, paste, delete) first.
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, Command(handler));
    addAction(action);
  };
  add_key(QKeySequence(Qt::CTRL | Qt::Key_C), [this] { CopySelection(false); });
  add_key(QKeySequence(Qt::CTRL | Qt::Key_X), [this] { CopySelection(true); });
  add_key(QKeySequence(Qt::CTRL | Qt::Key_V), [this] { PasteClipboard(); });
  add_key(QKeySequence(Qt::CTRL | Qt::Key_D), [this] { DuplicateSelection(); });
  add_key(QKeySequence(Qt::Key_Delete), [this] { DeleteSelection(); });
}

void CMainDlg::CopySelection(bool cut) {
  if (paint_ || drag_ || cell_drag_) return;
  StoreCellEdits();
  if (document_.selection().empty()) return;
  const std::string text = FragmentToJson(CopyFragment(stage(), document_.selection()));
  auto* data = new QMimeData;
  data->setText(Utf8(text));
  data->setData(QString::fromLatin1(kFragmentMimeType), QByteArray::fromStdString(text));
  QGuiApplication::clipboard()->setMimeData(data);
  if (!cut) return;
  CutSelection(document_);
  FillObjectList();
  ShowSelection();
}

void CMainDlg::PasteClipboard() {
  if (paint_ || drag_ || cell_drag_) return;
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (data == nullptr) return;
  const QString type = QString::fromLatin1(kFragmentMimeType);
  const std::string text =
      data->hasFormat(type) ? data->data(type).toStdString() : data->text().toStdString();
  if (text.empty()) return;
  Result<StageFragment> fragment = ReadFragmentJson(text);
  if (!fragment) {
    // Nothing changes; the message names the field that is wrong.
    services_.ShowMessage(this, Utf8(ErrorTextJapanese(fragment.error())));
    return;
  }
  StoreCellEdits();
  // At the selected cell; otherwise at the lower left corner of what is selected, or the cell in
  // the middle of the view.
  CellAt at{0, 0};
  const Selection& focus = selection();
  const CellRect around = FragmentRect(stage(), document_.selection());
  if (focus.selection_mode == kCellSelected) {
    at = CellAt{focus.selected_cell_x, focus.selected_cell_y};
  } else if (!around.empty()) {
    at = CellAt{around.left, around.bottom};
  } else if (const std::optional<CellAt> middle =
                 CellUnder(QPoint(view_rect().left + view_rect().width() / 2,
                                  view_rect().top + view_rect().height() / 2))) {
    at = *middle;
  }
  PasteFragment(*fragment, at);
}

void CMainDlg::PasteFragment(const StageFragment& fragment, CellAt at) {
  const PastePlan plan = PlanPaste(stage(), fragment, at.column, at.row);
  ApplyPaste(document_, plan);
  if (plan.cells_left_out > 0 || plan.objects_left_out > 0) {
    AppendLogQuietly(Utf8("貼り付け: マップの外になるセル " + std::to_string(plan.cells_left_out) +
                          " 個とオブジェクト " + std::to_string(plan.objects_left_out) +
                          " 個は除きました"));
  }
  FillObjectList();
  ShowSelection();
}

void CMainDlg::DuplicateSelection() {
  if (paint_ || drag_ || cell_drag_) return;
  StoreCellEdits();
  const CellRect rect = FragmentRect(stage(), document_.selection());
  if (rect.empty()) return;
  // The copy's lower left corner lies just right of the selection's lower right corner.
  if (uint64_t{rect.right} >= stage().map_width) {
    AppendLogQuietly(Utf8("複製: 右にマップの余地がありません"));
    return;
  }
  PasteFragment(CopyFragment(stage(), document_.selection()), CellAt{rect.right, rect.bottom});
}

void CMainDlg::DeleteSelection() {
  if (paint_ || drag_ || cell_drag_) return;
  // The key belongs to the list and the map view; a button or a field with the focus keeps it,
  // and so does the find window, whose keys the window's keys serve too.
  const QWidget* focused = QApplication::focusWidget();
  if (focused != nullptr && focused != this && focused != object_list_) return;
  // Only objects are deleted; a selection of cells alone keeps them.
  if (!DeleteSelectedObjects(document_)) return;
  FillObjectList();
  RedrawMap();
  ShowCell();
}

}  // namespace quillmere
