// The main window's editing comforts: keyboard shortcuts and files dropped on the window.
#include "app/control_ids.h"
#include "app/main_dlg.h"
#include "objects/object_table.h"
#include "objects/qt/object_list_model.h"
#include "platform/dialog_builder.h"
#include "view/map_passes.h"
#include "view/viewport.h"

#include <QAction>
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
#include <QUndoCommand>
#include <QUndoStack>
#include <QUrl>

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

// Whether a change changes anything: an apply of the texts a cell shows, an editor closed with OK
// but nothing edited, settings confirmed unchanged are no steps.
bool HasEffect(const StageChange& change) {
  if (const auto* cells = std::get_if<CellsChange>(&change)) return !cells->empty();
  if (const auto* replaced = std::get_if<ObjectReplaced>(&change)) {
    return replaced->before != replaced->after;
  }
  if (const auto* settings = std::get_if<SettingsChanged>(&change)) {
    return settings->before != settings->after;
  }
  return true;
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

// One step of the window's history. It is pushed after its change was made, so its first redo
// (which QUndoStack runs on push) does nothing.
class StageCommand : public QUndoCommand {
 public:
  StageCommand(CMainDlg& window, StageChange change)
      : window_(window), change_(std::move(change)) {}

  void undo() override { window_.UndoChange(change_); }
  void redo() override {
    if (made_) {
      made_ = false;
      return;
    }
    window_.RedoChange(change_);
  }

 private:
  CMainDlg& window_;
  StageChange change_;
  bool made_ = true;
};

}  // namespace

void CMainDlg::PushChange(StageChange change) {
  if (!HasEffect(change)) return;
  NoteChange(change, false);
  undo_stack_->push(new StageCommand(*this, std::move(change)));
}

void CMainDlg::UndoChange(const StageChange& change) {
  Undo(stage_, change);
  NoteChange(change, true);
  ShowChange(change, true);
}

void CMainDlg::RedoChange(const StageChange& change) {
  Redo(stage_, change);
  NoteChange(change, false);
  ShowChange(change, false);
}

void CMainDlg::NoteChange(const StageChange& change, bool undone) {
  std::visit(
      [this, undone](const auto& c) {
        using C = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<C, CellsChange>) {
          // Only the box grid's words change what static 1013 shows.
          for (const CellWord& word : c.words[static_cast<std::size_t>(Grid::kEpMap)]) {
            const uint32_t was = undone ? word.after : word.before;
            const uint32_t now = undone ? word.before : word.after;
            if (word.column >= stage_.map_width || word.row >= stage_.map_height) continue;
            boxes_without_sprite_ -= IsBoxWithoutSprite(was) ? 1 : 0;
            boxes_without_sprite_ += IsBoxWithoutSprite(now) ? 1 : 0;
          }
        } else if constexpr (!std::is_same_v<C, SettingsChanged>) {
          ObjectsChanged();
        }
      },
      change);
}

void CMainDlg::ShowChange(const StageChange& change, bool undone) {
  std::visit(
      [this, undone](const auto& c) {
        using C = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<C, CellsChange>) {
          selection_ = Selection{};
          selection_.selection_mode = kCellSelected;
          selection_.selected_cell_x = c.focus_column;
          selection_.selected_cell_y = c.focus_row;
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
            selection_.selection_mode = kNothingSelected;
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
  selection_ = Selection{};
  selection_.selection_mode = kObjectSelected;
  selection_.selected_object_kind = kind;
  selection_.selected_object_index = static_cast<int>(index);
  SelectObjectRow(static_cast<int>(index));
  if (const std::optional<ObjectPoint> point = ObjectPositionOf(stage_, kind, index)) {
    BringIntoView(point->x, point->y);
  }
  RedrawMap();
  ShowCell();
}

void CMainDlg::BringIntoView(int64_t x, int64_t y) {
  const ViewRect view = view_rect();
  const int64_t px = x - h_bar_->Position();
  const int64_t py = int64_t{16} * stage_.map_height - y - v_bar_->Position();
  if (px >= 0 && px < view.width() && py >= 0 && py < view.height()) return;
  if (x < 0 || y < 0 || x > UINT32_MAX || y > UINT32_MAX) return;
  const ScrollTarget target = CentreOnPoint(static_cast<uint32_t>(x), static_cast<uint32_t>(y),
                                            stage_.map_height, view.width(), view.height());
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

  // As deep as memory allows; opening a stage empties it.
  undo_stack_ = new QUndoStack(this);
  undo_stack_->setUndoLimit(0);
  // The focused field's own typing comes first; then the stage's history, but not while the mouse
  // is painting or moving an object: that step is not made yet.
  add_key(UndoKeys(), [this] {
    QLineEdit* field = platform::TypingField(focusWidget());
    if (field != nullptr && field->isUndoAvailable()) {
      field->undo();
    } else if (!paint_ && !drag_) {
      undo_stack_->undo();
    }
  });
  add_key(RedoKeys(), [this] {
    QLineEdit* field = platform::TypingField(focusWidget());
    if (field != nullptr && field->isRedoAvailable()) {
      field->redo();
    } else if (!paint_ && !drag_) {
      undo_stack_->redo();
    }
  });

  // Delete removes the selected object only while the list has the focus: elsewhere the key
  // belongs to the field being typed in.
  auto* delete_key = new QShortcut(QKeySequence(Qt::Key_Delete), object_list_);
  delete_key->setContext(Qt::WidgetShortcut);
  connect(delete_key, &QShortcut::activated, this, Command([this] { OnDeleteObject(); }));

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
  if (TakeFileDrag(event)) return true;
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
