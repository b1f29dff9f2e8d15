// The main window's mouse gestures on the map: Shift+drag paints the inspector's changed fields
// into the cells passed, Shift+click fills the rectangle from the selected cell with them, and
// dragging an object's marker moves it by whole cells. A drag begins once the pointer has gone the
// platform's drag distance from where it was pressed; a shorter movement is a click. Each gesture
// is one undo step.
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

PicturePoint CMainDlg::PicturePointAt(QPoint point) const {
  const ViewRect view = view_rect();
  return PicturePoint{int64_t{point.x()} - view.left + h_bar_->Position(),
                      int64_t{point.y()} - view.top + v_bar_->Position()};
}

MapPoint CMainDlg::MapPointAt(QPoint point) const {
  const PicturePoint at = PicturePointAt(point);
  return map_view_.MapPointAt(at.x, at.y);
}

std::optional<CellAt> CMainDlg::CellUnder(QPoint point) const {
  const ViewRect view = view_rect();
  if (view.width() <= 0 || view.height() <= 0) return std::nullopt;
  const QPoint inside(std::clamp(point.x(), view.left, view.right - 1),
                      std::clamp(point.y(), view.top, view.bottom - 1));
  // The cell whose square at the zoom step holds the pixel.
  const PicturePoint at = PicturePointAt(inside);
  const std::optional<CellPosition> cell = map_view_.CellAt(at.x, at.y);
  if (!cell) return std::nullopt;
  return CellAt{cell->column, cell->row};
}

bool CMainDlg::BeginPaint(Qt::KeyboardModifiers modifiers, QPoint point) {
  if (!(modifiers & Qt::ShiftModifier) || selection().selection_mode != kCellSelected) return false;
  const ViewRect view = view_rect();
  if (!PointInView(view, point.x(), point.y())) return false;
  const std::optional<CellAt> pressed = CellUnder(point);
  if (!pressed) return false;

  PaintStroke stroke;
  stroke.texts = InspectorTexts();
  stroke.fields = ChangedInspectorFields();
  stroke.anchor = CellAt{selection().selected_cell_x, selection().selected_cell_y};
  stroke.pressed = *pressed;
  stroke.last = *pressed;
  stroke.pressed_at = point;
  // The pending edits go into the selected cell first, as with every press on the surface; they
  // are part of this stroke's undo step.
  document_.BeginGesture();
  StoreCellEdits();
  paint_ = std::move(stroke);
  return true;
}

void CMainDlg::BeginObjectDrag(QPoint point) {
  drag_.reset();
  if (selection().selection_mode != kObjectSelected ||
      !PointInView(view_rect(), point.x(), point.y()))
    return;
  const ObjectTab kind = static_cast<ObjectTab>(selection().selected_object_kind);
  const auto index = static_cast<std::size_t>(selection().selected_object_index);
  const std::optional<ObjectRecord> record = GetObject(stage(), kind, index);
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
          document_.Apply(MaskedCellsChange(stage(), CellRect::Cell(passed.column, passed.row),
                                            paint_->texts, paint_->fields, paint_->anchor.column,
                                            paint_->anchor.row));
        }
        paint_->dragged = true;
        paint_->last = *cell;
        RedrawMap();
      });
    }
    event->accept();
    return;
  }
  if ((event->buttons() & Qt::LeftButton) && MoveCellDrag(point)) {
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
            record.x = MoveByCells(record.x, columns, stage().map_width);
            record.y = MoveByCells(record.y, rows, stage().map_height);
          },
          moved);
      RunCommand([&] {
        // The dragged record is there while the drag lasts; the moves are one undo step.
        const std::optional<ObjectReplaced> move = ReplaceChange(stage(), drag_->index, moved);
        if (!move) return;
        document_.BeginGesture();
        document_.Apply(*move);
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
  FinishCellDrag();
  if (paint_) {
    PaintStroke stroke = std::move(*paint_);
    paint_.reset();
    // A Shift+click without leaving the pressed cell fills the rectangle from the selected cell.
    if (!stroke.dragged) {
      document_.Apply(
          MaskedCellsChange(stage(),
                            CellRect::Between(stroke.anchor.column, stroke.anchor.row,
                                              stroke.pressed.column, stroke.pressed.row),
                            stroke.texts, stroke.fields, stroke.anchor.column, stroke.anchor.row));
    }
    document_.EndGesture();
    RedrawMap();
    ShowCell();
  } else if (drag_) {
    const ObjectDrag drag = std::move(*drag_);
    drag_.reset();
    // The row shows the new position.
    if (document_.EndGesture() && CurrentTab() == drag.kind) {
      object_model_->RowsChanged(static_cast<int>(drag.index), static_cast<int>(drag.index));
    }
  }
}

}  // namespace quillmere
