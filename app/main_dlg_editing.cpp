// The main window's editing comforts: keyboard shortcuts and files dropped on the window.
#include "app/control_ids.h"
#include "app/main_dlg.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeySequence>
#include <QMimeData>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QTimer>
#include <QUrl>

#include <initializer_list>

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

}  // namespace

void CMainDlg::ConnectEditingEvents() {
  // A window-wide key: works wherever the focus is inside the window, unless the focused field
  // takes the key itself (Ctrl+Z in a field undoes its typing).
  const auto add_key = [this](std::initializer_list<QKeySequence> keys, auto handler) {
    auto* action = new QAction(this);
    action->setShortcuts(QList<QKeySequence>(keys));
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, handler);
    addAction(action);
    return action;
  };
  add_key({QKeySequence(Qt::CTRL | Qt::Key_O)}, [this] { OpenStage(); });
  add_key({QKeySequence(Qt::CTRL | Qt::Key_S)}, [this] { SaveToCurrentFile(); });
  add_key({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)}, [this] { SaveStage(); });
  add_key({QKeySequence(Qt::Key_F1)}, [this] { OnAbout(); });

  // Delete removes the selected object only while the list has the focus: elsewhere the key
  // belongs to the field being typed in.
  auto* delete_key = new QShortcut(QKeySequence(Qt::Key_Delete), object_list_);
  delete_key->setContext(Qt::WidgetShortcut);
  connect(delete_key, &QShortcut::activated, this, [this] { OnDeleteObject(); });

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
      QTimer::singleShot(0, this, [this, path] { OpenStageFile(path); });
      return true;
    }
    default:
      break;
  }
  return false;
}

}  // namespace quillmere
