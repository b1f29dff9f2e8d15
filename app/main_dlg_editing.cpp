// The main window's editing comforts: keyboard shortcuts and files dropped on the window.
#include "app/control_ids.h"
#include "app/main_dlg.h"
#include "document/coordinates.h"
#include "objects/object_table.h"
#include "objects/qt/object_list_model.h"
#include "platform/dialog_builder.h"
#include "view/map_passes.h"
#include "view/viewport.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <climits>
#include <utility>

namespace quillmere {
namespace {

// The first local file among the dragged URLs, or an empty text.
QString DroppedFile(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls()) return {};
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile() && !url.toLocalFile().isEmpty()) return url.toLocalFile();
  }
  return {};
}

// The window's undo and redo keys.
QList<QKeySequence> UndoKeys() { return {QKeySequence(Qt::CTRL | Qt::Key_Z)}; }
QList<QKeySequence> RedoKeys() {
  return {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)};
}

bool IsHistoryKey(const QKeyEvent& key) {
  const QKeySequence pressed(key.keyCombination());
  return UndoKeys().contains(pressed) || RedoKeys().contains(pressed);
}

}  // namespace

void CMainDlg::Select(const Selection& sel) { document_.Select(StageSelection(sel)); }

void CMainDlg::OnStageChanged(const ChangeSummary& summary) {
  if (summary.cause == ChangeCause::kSelected) return;
  // The view's kept pictures of the whole map at the small steps are drawn again where the stage
  // changed (the navigator observes the document itself).
  map_view_.StageChanged(summary);
  if (summary.cause == ChangeCause::kLoaded) {
    // The list shows nothing of the new stage until it is filled for it.
    object_model_->Show(kTabNone);
    map_view_.Invalidate();
    return;
  }
  // The view's picture no longer shows the stage: the handler that made the change draws it again,
  // or else the next scroll or paint does (moving a row is specified not to redraw the map).
  if (summary.stage_changed()) map_view_.Invalidate();
  // The list's rows follow the records changed of the tab shown. Rows that lose the selection on
  // the way are no choice of the user's.
  const ObjectTab shown = object_model_->tab();
  list_selection_by_program_ = true;
  for (const ObjectRows& rows : summary.rows) {
    if (rows.kind != shown) continue;
    if (rows.presence_changed) {
      object_model_->Show(shown);
      continue;
    }
    const int first = static_cast<int>(std::min<std::size_t>(rows.first, INT_MAX));
    const int count = static_cast<int>(std::min<std::size_t>(rows.count, INT_MAX));
    switch (rows.edit) {
      case ObjectRows::Edit::kChanged:
        // A record moved on the map shows its new place in the list when the move ends.
        if (!drag_) object_model_->RowsChanged(first, first + count - 1);
        break;
      case ObjectRows::Edit::kInserted:
        object_model_->RowsInserted(first, count);
        break;
      case ObjectRows::Edit::kRemoved:
        object_model_->RowsRemoved(first, count);
        break;
    }
  }
  list_selection_by_program_ = false;
  if (summary.changes.empty()) return;
  if (summary.cause == ChangeCause::kUndone) ShowChange(summary.changes.front(), true);
  if (summary.cause == ChangeCause::kRedone) ShowChange(summary.changes.back(), false);
}

void CMainDlg::ShowChange(const StageChange& change, bool undone) {
  // The document has selected what the change names; the window shows it.
  std::visit(
      [this, undone](const auto& c) {
        using C = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<C, CellsChange>) {
          BringIntoView(int64_t{16} * c.focus_column + 8, int64_t{16} * c.focus_row + 8);
          RedrawMap();
          ShowCell();
        } else if constexpr (std::is_same_v<C, ObjectReplaced>) {
          SelectObjectOnMap(ObjectKindOf(c.after), c.index);
        } else if constexpr (std::is_same_v<C, ObjectRemoved> ||
                             std::is_same_v<C, ObjectAppended>) {
          const bool present = std::is_same_v<C, ObjectRemoved> == undone;
          if (present) {
            SelectObjectOnMap(ObjectKindOf(c.record), c.index);
          } else {
            // The object is gone, as after the delete command: nothing stays selected.
            const ObjectTab kind = ObjectKindOf(c.record);
            if (object_tabs_->currentIndex() == kind) FillObjectList();
            RedrawMap();
            ShowCell();
          }
        } else if constexpr (std::is_same_v<C, ObjectsSwapped>) {
          SelectObjectOnMap(c.kind, undone ? c.moved_from() : c.moved_to());
        } else if constexpr (std::is_same_v<C, SettingsChanged>) {
          // Nothing of the settings shows in the window.
        }
      },
      change);
}

void CMainDlg::SelectObjectOnMap(ObjectTab kind, std::size_t index) {
  if (object_tabs_->currentIndex() != kind) {
    // The program's own tab change is not a notification of the tab control.
    const QSignalBlocker blocker(object_tabs_);
    object_tabs_->setCurrentIndex(kind);
  }
  FillObjectList();
  SelectObjectRow(static_cast<int>(index));
  if (const std::optional<ObjectPoint> point = ObjectPositionOf(stage(), kind, index)) {
    BringIntoView(point->x, point->y);
  }
  RedrawMap();
  ShowCell();
}

void CMainDlg::BringIntoView(int64_t x, int64_t y) {
  const ViewRect view = view_rect();
  // The view pixel that shows the map point at the zoom step (at 16 pixels the point itself).
  const int64_t px = ZoomedPixelOf(x, zoom()) - h_bar_->Position();
  const int64_t py =
      ZoomedPixelOf(FlipPixelLine(stage().map_height, y), zoom()) - v_bar_->Position();
  if (px >= 0 && px < view.width() && py >= 0 && py < view.height()) return;
  if (x < 0 || y < 0 || x > UINT32_MAX || y > UINT32_MAX) return;
  const ScrollTarget target =
      ZoomedCentreOnPoint(static_cast<uint32_t>(x), static_cast<uint32_t>(y), stage().map_height,
                          view.width(), view.height(), zoom());
  h_bar_->SetPosition(target.horizontal);
  v_bar_->SetPosition(target.vertical);
}

void CMainDlg::ConnectEditingEvents() {
  // A window-wide key: works wherever the focus is inside the window, unless the focused field
  // takes the key itself (Ctrl+Z in a field undoes its typing).
  const auto add_key = [this](const QList<QKeySequence>& keys, auto handler) {
    auto* action = new QAction(this);
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, Command(handler));
    addAction(action);
    return action;
  };
  add_key({QKeySequence(Qt::CTRL | Qt::Key_O)}, [this] { OpenStage(); });
  add_key({QKeySequence(Qt::CTRL | Qt::Key_S)}, [this] { SaveToCurrentFile(); });
  add_key({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)}, [this] { SaveStage(); });
  add_key({QKeySequence(Qt::Key_F1)}, [this] { OnAbout(); });
  add_key({QKeySequence(Qt::CTRL | Qt::Key_F)}, [this] { OpenFindWindow(); });

  // The document's history is as deep as memory allows; opening a stage empties it.
  // The focused field's own typing comes first (a field of the find window, whose keys these serve
  // too, as well); then the stage's history, but not while the mouse
  // is painting or moving an object: that step is not made yet.
  add_key(UndoKeys(), [this] {
    QLineEdit* field = platform::TypingField(QApplication::focusWidget());
    if (field != nullptr && field->isUndoAvailable()) {
      field->undo();
    } else if (!paint_ && !drag_) {
      document_.Undo();
    }
  });
  add_key(RedoKeys(), [this] {
    QLineEdit* field = platform::TypingField(QApplication::focusWidget());
    if (field != nullptr && field->isRedoAvailable()) {
      field->redo();
    } else if (!paint_ && !drag_) {
      document_.Redo();
    }
  });

  // Delete deletes the objects the map shows selected (main_dlg_clipboard.cpp); a field being typed
  // in takes the key itself.
  const auto name_key = [this](int id, const QKeySequence& key) {
    if (auto* button = control<QPushButton>(id)) {
      button->setToolTip(key.toString(QKeySequence::NativeText));
    }
  };
  name_key(kIdOpenStage, QKeySequence(Qt::CTRL | Qt::Key_O));
  name_key(kIdSaveStage, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
  name_key(kIdAbout, QKeySequence(Qt::Key_F1));
  name_key(kIdDeleteObject, QKeySequence(Qt::Key_Delete));

  // Files may be dropped anywhere on the window, the fields and the list included.
  setAcceptDrops(true);
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

bool CMainDlg::eventFilter(QObject* watched, QEvent* event) {
  if (TakeFileDrag(event) || TakeListModifierClick(watched, event)) return true;
  // An edit field claims Ctrl+Z and Ctrl+Shift+Z for itself even with nothing of its own to undo;
  // the window's keys decide between the field's typing and the stage's history instead.
  if (event->type() == QEvent::ShortcutOverride && watched->isWidgetType() &&
      platform::TypingField(static_cast<QWidget*>(watched)) != nullptr &&
      IsHistoryKey(*static_cast<QKeyEvent*>(event))) {
    event->ignore();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void CMainDlg::dragEnterEvent(QDragEnterEvent* event) {
  if (!TakeFileDrag(event)) QDialog::dragEnterEvent(event);
}
void CMainDlg::dragMoveEvent(QDragMoveEvent* event) {
  if (!TakeFileDrag(event)) QDialog::dragMoveEvent(event);
}
void CMainDlg::dropEvent(QDropEvent* event) {
  if (!TakeFileDrag(event)) QDialog::dropEvent(event);
}

bool CMainDlg::TakeFileDrag(QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* drag = static_cast<QDragMoveEvent*>(event);
      if (DroppedFile(drag->mimeData()).isEmpty()) break;
      drag->acceptProposedAction();
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      const QString path = DroppedFile(drop->mimeData());
      if (path.isEmpty()) break;
      drop->acceptProposedAction();
      // Opened once the drop has ended: the open may show a message box, which must not run
      // inside the drag source's loop.
      QTimer::singleShot(0, this, Command([this, path] { OpenStageFile(path); }));
      return true;
    }
    default:
      break;
  }
  return false;
}

}  // namespace quillmere
