// Editing from the keyboard: the map view takes the focus on a click and shows a frame while it has
// it; arrows then move the cell selection and Shift+arrows extend it, Ctrl+arrows move the
// selected objects by a cell and Alt+arrows by a pixel (the presses while Ctrl or Alt is held are
// one undo step), Enter opens the object editor on the one selected object. Ctrl+1 to Ctrl+6 choose
// the object tabs, whose bar Tab reaches.
#include "app/main_dlg.h"
#include "document/coordinates.h"
#include "editing/selection_edits.h"
#include "objects/object_edits.h"
#include "objects/qt/object_list_model.h"

#include <QAction>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPainter>
#include <QPalette>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>

namespace quillmere {
namespace {

// The cells an arrow moves by: right and up are positive (row 0 is the bottom row).
std::optional<std::pair<int, int>> ArrowStep(int key) {
  switch (key) {
    case Qt::Key_Left:
      return std::pair{-1, 0};
    case Qt::Key_Right:
      return std::pair{1, 0};
    case Qt::Key_Up:
      return std::pair{0, 1};
    case Qt::Key_Down:
      return std::pair{0, -1};
    default:
      return std::nullopt;
  }
}

uint32_t Stepped(uint32_t value, int step, uint32_t count) {
  const int64_t moved = std::clamp<int64_t>(int64_t{value} + step, 0, int64_t{count} - 1);
  return static_cast<uint32_t>(std::max<int64_t>(moved, 0));
}

}  // namespace

void CMainDlg::ConnectKeyboardEvents() {
  // A click on the map gives it the focus (mousePressEvent; the window itself is the map view), and
  // only there: the window takes no focus from clicks elsewhere on its surface.
  // The object tabs can be reached with Tab, and their arrows then choose a tab.
  object_tabs_->tabBar()->setFocusPolicy(Qt::StrongFocus);
  // The six tabs (inserted later, when the window opens).
  for (int tab = 0; tab <= kTabSubSection3; ++tab) {
    auto* action = new QAction(this);
    action->setShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_1 + tab)));
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, [this, tab] { object_tabs_->setCurrentIndex(tab); });
    addAction(action);
  }
}

bool CMainDlg::MapHasFocus() const { return focusWidget() == nullptr || focusWidget() == this; }

void CMainDlg::EndMoveBurst() {
  if (!move_burst_) return;
  move_burst_ = false;
  // The row of each moved record shows its new place.
  document_.EndGesture();
}

bool CMainDlg::TakeObjectMoveKey(QKeyEvent* event) {
  const std::optional<std::pair<int, int>> step = ArrowStep(event->key());
  const Qt::KeyboardModifiers modifiers =
      event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  if (!step || (modifiers != Qt::ControlModifier && modifiers != Qt::AltModifier) ||
      !stage().loaded() || paint_ || drag_ || cell_drag_) {
    return false;
  }
  RunCommand([&] { MoveSelectedObjects(step->first, step->second, modifiers == Qt::AltModifier); });
  return true;
}

bool CMainDlg::EditTheOneObject() {
  const std::vector<ObjectRef>& objects = document_.selection().objects();
  if (objects.size() != 1) return false;
  const ObjectRef object = objects.front();
  RunCommand([&] {
    // The editor edits the list's row: the object's tab and row are shown first.
    if (object_tabs_->currentIndex() != object.kind) {
      const QSignalBlocker blocker(object_tabs_);
      object_tabs_->setCurrentIndex(object.kind);
      FillObjectList();
    }
    SelectObjectRow(static_cast<int>(object.index));
    OnEditObject();
  });
  return true;
}

bool CMainDlg::TakeMapKey(QKeyEvent* event) {
  if (!MapHasFocus()) return false;
  if (TakeObjectMoveKey(event)) return true;
  const std::optional<std::pair<int, int>> step = ArrowStep(event->key());
  const Qt::KeyboardModifiers modifiers =
      event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  if (!step || !stage().loaded() || paint_ || drag_ || cell_drag_) return false;
  if (modifiers != Qt::NoModifier && modifiers != Qt::ShiftModifier) return false;
  RunCommand([&] {
    EndMoveBurst();
    // The pending edits go into the selected cells first, as a click on another cell stores them.
    StoreCellEdits();
    const Selection& focus = selection();
    const StageSelection& selected = document_.selection();
    CellAt anchor{0, 0};
    if (focus.selection_mode == kCellSelected) {
      anchor = CellAt{focus.selected_cell_x, focus.selected_cell_y};
    } else if (const std::optional<ObjectPoint> p =
                   focus.selection_mode == kObjectSelected && focus.selected_object_index >= 0
                       ? ObjectPositionOf(stage(), focus.selected_object_kind,
                                          static_cast<std::size_t>(focus.selected_object_index))
                       : std::nullopt) {
      anchor = CellAt{std::min(CellOfPosition(p->x), stage().map_width - 1),
                      std::min(CellOfPosition(p->y), stage().map_height - 1)};
    }
    if (modifiers == Qt::ShiftModifier && focus.selection_mode == kCellSelected) {
      // The corner opposite the focus moves; the focus stays where the selection began.
      const CellRect& cells = selected.cells();
      CellAt corner{cells.left == anchor.column ? cells.right - 1 : cells.left,
                    cells.bottom == anchor.row ? cells.top - 1 : cells.bottom};
      corner.column = Stepped(corner.column, step->first, stage().map_width);
      corner.row = Stepped(corner.row, step->second, stage().map_height);
      document_.Select(CellsBetween(stage(), anchor.column, anchor.row, corner.column, corner.row));
      BringIntoView(int64_t{16} * corner.column + 8, int64_t{16} * corner.row + 8);
    } else {
      const bool moves = focus.selection_mode == kCellSelected;
      const CellAt to{
          moves ? Stepped(anchor.column, step->first, stage().map_width) : anchor.column,
          moves ? Stepped(anchor.row, step->second, stage().map_height) : anchor.row};
      Selection cell;
      cell.selection_mode = kCellSelected;
      cell.selected_cell_x = to.column;
      cell.selected_cell_y = to.row;
      document_.Select(StageSelection(cell));
      BringIntoView(int64_t{16} * to.column + 8, int64_t{16} * to.row + 8);
    }
    ForgetListRows();
    ShowSelection();
  });
  return true;
}

void CMainDlg::MoveSelectedObjects(int columns, int rows, bool by_pixel) {
  const std::vector<ObjectRef> objects = document_.selection().objects();
  if (objects.empty()) return;
  if (!move_burst_) {
    document_.BeginGesture();
    move_burst_ = true;
  }
  for (const ObjectRef& object : objects) {
    std::optional<ObjectRecord> moved = GetObject(stage(), object.kind, object.index);
    if (!moved) continue;
    std::visit(
        [&](auto& record) {
          if (by_pixel) {
            record.x = MoveByPixels(record.x, columns, stage().map_width);
            record.y = MoveByPixels(record.y, rows, stage().map_height);
          } else {
            record.x = MoveByCells(record.x, columns, stage().map_width);
            record.y = MoveByCells(record.y, rows, stage().map_height);
          }
        },
        *moved);
    if (const std::optional<ObjectReplaced> move = ReplaceChange(stage(), object.index, *moved)) {
      document_.Apply(*move);
    }
  }
  const Selection& focus = selection();
  if (focus.selection_mode == kObjectSelected && focus.selected_object_index >= 0) {
    if (const std::optional<ObjectPoint> p =
            ObjectPositionOf(stage(), focus.selected_object_kind,
                             static_cast<std::size_t>(focus.selected_object_index))) {
      BringIntoView(p->x, p->y);
    }
  }
  RedrawMap();
}

void CMainDlg::keyReleaseEvent(QKeyEvent* event) {
  // A burst of moves ends when its key, Ctrl or Alt, is let go.
  if ((event->key() == Qt::Key_Control || event->key() == Qt::Key_Alt) && !event->isAutoRepeat()) {
    RunCommand([this] { EndMoveBurst(); });
  }
  QDialog::keyReleaseEvent(event);
}

void CMainDlg::focusInEvent(QFocusEvent* event) {
  QDialog::focusInEvent(event);
  update(FocusFrameRect());
}

void CMainDlg::focusOutEvent(QFocusEvent* event) {
  QDialog::focusOutEvent(event);
  RunCommand([this] { EndMoveBurst(); });
  update(FocusFrameRect());
}

QRect CMainDlg::FocusFrameRect() const {
  const ViewRect view = view_rect();
  return QRect(view.left - 2, view.top - 2, view.width() + 4, view.height() + 4);
}

void CMainDlg::PaintFocusFrame(QPainter& painter) const {
  if (!hasFocus()) return;
  // Around the view, outside its pixels (the bars along its top and left cover that side).
  const QRect frame = FocusFrameRect();
  const QColor colour = palette().color(QPalette::Highlight);
  painter.fillRect(QRect(frame.left(), frame.top(), frame.width(), 2), colour);
  painter.fillRect(QRect(frame.left(), frame.bottom() - 1, frame.width(), 2), colour);
  painter.fillRect(QRect(frame.left(), frame.top(), 2, frame.height()), colour);
  painter.fillRect(QRect(frame.right() - 1, frame.top(), 2, frame.height()), colour);
}

}  // namespace quillmere
