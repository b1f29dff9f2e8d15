// The main window's mouse gestures on the map: Shift+drag paints the inspector's texts into the
// cells passed, Shift+click fills the rectangle from the selected cell, and dragging an object's
// marker moves it by whole cells. A drag begins once the pointer has gone the platform's drag
// distance from where it was pressed; a shorter movement is a click. Each gesture is one undo step.
#include "app/main_dlg.h"
#include "objects/object_edits.h"
#include "objects/qt/object_list_model.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QTabWidget>

#include <algorithm>
#include <utility>

namespace quillmere {
namespace {

// Whether a movement of the pointer from where the button was pressed begins a drag.
bool IsDragDistance(QPoint moved) {
  return moved.manhattanLength() >= QGuiApplication::styleHints()->startDragDistance();
}

}  // namespace

MapPoint CMainDlg::MapPointAt(QPoint point) const {
  return ClickToMapPoint(view_rect(), point.x(), point.y(), h_bar_->Position(), v_bar_->Position(),
                         stage_.map_height);
}

std::optional<CellAt> CMainDlg::CellUnder(QPoint point) const {
  const ViewRect view = view_rect();
  if (view.width() <= 0 || view.height() <= 0) return std::nullopt;
  const QPoint inside(std::clamp(point.x(), view.left, view.right - 1),
                      std::clamp(point.y(), view.top, view.bottom - 1));
  const MapPoint map_point = MapPointAt(inside);
  if (map_point.x < 0 || map_point.y < 0) return std::nullopt;
  const int64_t column = map_point.x / 16;
  const int64_t row = map_point.y / 16;
  if (column >= stage_.map_width || row >= stage_.map_height) return std::nullopt;
  return CellAt{static_cast<uint32_t>(column), static_cast<uint32_t>(row)};
}

bool CMainDlg::BeginPaint(Qt::KeyboardModifiers modifiers, QPoint point) {
  if (!(modifiers & Qt::ShiftModifier) || selection_.selection_mode != 1) return false;
  const ViewRect view = view_rect();
  if (!PointInView(view, point.x(), point.y())) return false;
  const std::optional<CellAt> pressed = CellUnder(point);
  if (!pressed) return false;

  PaintStroke stroke;
  stroke.texts = InspectorTexts();
  stroke.anchor = CellAt{selection_.selected_cell_x, selection_.selected_cell_y};
  stroke.pressed = *pressed;
  stroke.last = *pressed;
  stroke.pressed_at = point;
  // The pending edits go into the selected cell first, as with every press on the surface; they
  // are part of this stroke's undo step.
  StoreCellEdits(&stroke.change);
  paint_ = std::move(stroke);
  return true;
}

void CMainDlg::BeginObjectDrag(QPoint point) {
  drag_.reset();
  if (selection_.selection_mode != 2 || !PointInView(view_rect(), point.x(), point.y())) return;
  const ObjectTab kind = static_cast<ObjectTab>(selection_.selected_object_kind);
  const auto index = static_cast<std::size_t>(selection_.selected_object_index);
  const std::optional<ObjectRecord> record = GetObject(stage_, kind, index);
  if (!record) return;
  drag_ = ObjectDrag{kind, index, *record, MapPointAt(point), point, false, 0, 0};
}

void CMainDlg::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (paint_ && (event->buttons() & Qt::LeftButton)) {
    // A hand that shakes while it clicks is no stroke: until the pointer has gone the drag
    // distance, the press is a Shift+click.
    paint_->started = paint_->started || IsDragDistance(point - paint_->pressed_at);
    if (!paint_->started) {
      event->accept();
      return;
    }
    const std::optional<CellAt> cell = CellUnder(point);
    if (cell && !(*cell == paint_->last)) {
      // The pressed cell is painted as soon as the pointer leaves it; the line from the last cell
      // fills what a fast stroke jumps over.
      const CellAt from = paint_->dragged ? paint_->last : paint_->pressed;
      RunCommand([&] {
        for (const CellAt& passed : CellsOnLine(from, *cell)) {
          StoreCellTexts(stage_, passed.column, passed.row, paint_->texts, paint_->change);
        }
        paint_->dragged = true;
        paint_->last = *cell;
        RedrawMap();
      });
    }
    event->accept();
    return;
  }
  if (drag_ && (event->buttons() & Qt::LeftButton)) {
    // A marker on a cell's edge would move a whole cell at a jitter of one pixel: until the pointer
    // has gone the drag distance, the press is a click.
    drag_->started = drag_->started || IsDragDistance(point - drag_->pressed_at);
    if (!drag_->started) {
      event->accept();
      return;
    }
    // Whole cells between the pressed point and the pointer, counted by the cells they lie in.
    const MapPoint at = MapPointAt(point);
    const auto cell_of = [](int64_t v) { return v >= 0 ? v / 16 : -((15 - v) / 16); };
    const int64_t columns = cell_of(at.x) - cell_of(drag_->pressed.x);
    const int64_t rows = cell_of(at.y) - cell_of(drag_->pressed.y);
    if (columns != drag_->columns || rows != drag_->rows) {
      drag_->columns = columns;
      drag_->rows = rows;
      ObjectRecord moved = drag_->before;
      std::visit(
          [&](auto& record) {
            record.x = MoveByCells(record.x, columns, stage_.map_width);
            record.y = MoveByCells(record.y, rows, stage_.map_height);
          },
          moved);
      RunCommand([&] {
        // The dragged record is there while the drag lasts; a failed write changes nothing.
        if (!SetObject(stage_, drag_->index, moved)) return;
        ObjectsChanged();
        RedrawMap();
      });
    }
    event->accept();
    return;
  }
  QDialog::mouseMoveEvent(event);
}

void CMainDlg::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) RunCommand([this] { FinishGesture(); });
  QDialog::mouseReleaseEvent(event);
}

void CMainDlg::FinishGesture() {
  if (paint_) {
    PaintStroke stroke = std::move(*paint_);
    paint_.reset();
    // A Shift+click without leaving the pressed cell fills the rectangle from the selected cell.
    if (!stroke.dragged) {
      FillCellTexts(stage_, stroke.anchor.column, stroke.anchor.row, stroke.pressed.column,
                    stroke.pressed.row, stroke.texts, stroke.change);
    }
    stroke.change.focus_column = stroke.anchor.column;
    stroke.change.focus_row = stroke.anchor.row;
    PushChange(std::move(stroke.change));
    RedrawMap();
    ShowCell();
  } else if (drag_) {
    const ObjectDrag drag = std::move(*drag_);
    drag_.reset();
    if (const std::optional<ObjectRecord> now = GetObject(stage_, drag.kind, drag.index)) {
      if (*now != drag.before) {
        PushChange(ObjectReplaced{drag.index, drag.before, *now});
        // The row shows the new position.
        if (CurrentTab() == drag.kind) {
          object_model_->RowsChanged(static_cast<int>(drag.index), static_cast<int>(drag.index));
        }
      }
    }
  }
}

}  // namespace quillmere
