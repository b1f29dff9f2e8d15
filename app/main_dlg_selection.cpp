// The main window's selections of many cells and objects: a plain drag over cells selects their
// rectangle and the objects in it, Ctrl+click on a marker or a list row adds or takes away one
// object, Shift+click in the list selects a run of rows; the inspector then shows what the cells
// have in common and stores only the fields the user changed, with a mark beside each of them.
#include "app/control_ids.h"
#include "app/main_dlg.h"
#include "document/coordinates.h"
#include "editing/masked_cells.h"
#include "editing/selection_edits.h"
#include "objects/qt/object_list_model.h"
#include "platform/dialog_builder.h"
#include "platform/number_field.h"
#include "view/map_passes.h"

#include <QComboBox>
#include <QFont>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleHints>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QTableView>

#include <algorithm>
#include <cstdint>

namespace quillmere {
namespace {

using platform::Utf8;

// The mark beside a field whose text the next apply or stroke writes.
const QString kChangedMark = QStringLiteral("●");
constexpr QRgb kChangedMarkColour = qRgb(0xD0, 0x30, 0x00);

bool IsManyCells(const CellRect& cells) { return uint64_t{cells.width()} * cells.height() > 1; }

QColor ColourOf(Rgb rgb) { return QColor(RedOf(rgb), GreenOf(rgb), BlueOf(rgb)); }

// A 2-pixel outline along the inside of a rectangle of client pixels.
void Outline2(QPainter& painter, const QRect& rect, const QColor& colour) {
  painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), 2), colour);
  painter.fillRect(QRect(rect.left(), rect.bottom() - 1, rect.width(), 2), colour);
  painter.fillRect(QRect(rect.left(), rect.top(), 2, rect.height()), colour);
  painter.fillRect(QRect(rect.right() - 1, rect.top(), 2, rect.height()), colour);
}

}  // namespace

void CMainDlg::ConnectSelectionEvents() {
  const std::array<QWidget*, 9> fields = InspectorFields();
  for (std::size_t f = 0; f < kInspectorFieldCount; ++f) {
    auto* mark = new QLabel(kChangedMark, this);
    mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    mark->setAlignment(Qt::AlignCenter);
    QPalette palette = mark->palette();
    palette.setColor(QPalette::WindowText, QColor(kChangedMarkColour));
    mark->setPalette(palette);
    mark->hide();
    field_marks_[f] = mark;
    QWidget* field = fields[f + 1];
    if (auto* edit = qobject_cast<QLineEdit*>(field)) {
      connect(edit, &QLineEdit::textChanged, this, [this] { UpdateFieldMarks(); });
    } else if (auto* combo = qobject_cast<QComboBox*>(field)) {
      connect(combo, &QComboBox::editTextChanged, this, [this] { UpdateFieldMarks(); });
    }
  }
  PlaceFieldMarks();
}

void CMainDlg::PlaceFieldMarks() {
  const std::array<QWidget*, 9> fields = InspectorFields();
  const QWidget* group = control<QWidget>(kIdPropertyGroup);
  // The dot is at most 8 pixels wide, at least 5.
  constexpr int kMarkWidth = 8;
  constexpr int kLeastMarkWidth = 5;
  for (std::size_t f = 0; f < kInspectorFieldCount; ++f) {
    if (field_marks_[f] == nullptr) continue;
    // In the room between the field and the inspector's frame, off the frame's line (the group's
    // last column or the one before it). A drop-down reaches nearly to the frame: its dot sits in
    // the field, just left of the arrow. The dot's font is as small as the dot is wide, so that
    // the dot shows whole.
    const QRect field = fields[f + 1]->geometry();
    const int right = group != nullptr ? group->geometry().right() - 2 : field.right() + 9;
    int left = field.right() + 2;
    int width = std::min(kMarkWidth, right - left + 1);
    if (width < kLeastMarkWidth) {
      int arrow_left = field.right() - field.height();
      if (const auto* combo = qobject_cast<const QComboBox*>(fields[f + 1])) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        option.rect = combo->rect();
        const QRect arrow = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                           QStyle::SC_ComboBoxArrow, combo);
        if (arrow.isValid()) arrow_left = field.left() + arrow.left();
      }
      width = kMarkWidth;
      left = arrow_left - width - 1;
    }
    QFont font = field_marks_[f]->font();
    font.setPixelSize(width);
    field_marks_[f]->setFont(font);
    field_marks_[f]->setGeometry(left, field.top(), width, field.height());
    field_marks_[f]->raise();
  }
}

CellFieldMask CMainDlg::ChangedInspectorFields() const {
  if (!inspector_baseline_) return CellFieldMask{};
  return ChangedFields(*inspector_baseline_, InspectorTexts());
}

void CMainDlg::UpdateFieldMarks() {
  const CellFieldMask changed = ChangedInspectorFields();
  for (std::size_t f = 0; f < kInspectorFieldCount; ++f) {
    if (field_marks_[f] != nullptr && field_marks_[f]->isVisible() != changed[f]) {
      field_marks_[f]->setVisible(changed[f]);
    }
  }
}

void CMainDlg::FollowInspectorBaseline() {
  // The fields count as changed against what they showed when the selection was made; showing the
  // same selection again (after an apply, a stroke, an undo) keeps that.
  if (!inspector_baseline_ || !(baseline_of_ == document_.selection())) {
    inspector_baseline_ = InspectorTexts();
    baseline_of_ = document_.selection();
  }
  UpdateFieldMarks();
}

bool CMainDlg::ShowManyCells() {
  if (selection().selection_mode != kCellSelected || !IsManyCells(document_.selection().cells())) {
    return false;
  }
  apply_cell_->setEnabled(true);
  const CellTexts texts = CommonCellTexts(stage(), document_.selection().cells());
  const std::array<QWidget*, 9> fields = InspectorFields();
  for (std::size_t i = 0; i < texts.size(); ++i) {
    platform::SetFieldText(fields[i], Utf8(texts[i]));
    platform::ForgetTyping(fields[i]);
  }
  FollowInspectorBaseline();
  return true;
}

bool CMainDlg::StoreManyCellEdits() {
  const StageSelection& selected = document_.selection();
  if (selected.focus().selection_mode != kCellSelected || !IsManyCells(selected.cells())) {
    return false;
  }
  document_.Apply(MaskedCellsChange(stage(), selected.cells(), InspectorTexts(),
                                    ChangedInspectorFields(), selected.focus().selected_cell_x,
                                    selected.focus().selected_cell_y));
  return true;
}

void CMainDlg::ShowSelection() {
  const StageSelection& selected = document_.selection();
  const ObjectTab tab = CurrentTab();
  // The list shows the selected objects of its tab, its current row on the focus.
  list_selection_by_program_ = true;
  QItemSelection rows;
  for (const ObjectRef& object : selected.objects()) {
    if (object.kind != tab || object.index >= static_cast<std::size_t>(object_model_->rowCount())) {
      continue;
    }
    const QModelIndex index = object_model_->index(static_cast<int>(object.index), 0);
    rows.select(index, index);
  }
  QItemSelectionModel* model = object_list_->selectionModel();
  model->select(rows, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  const Selection& focus = selected.focus();
  if (focus.selection_mode == kObjectSelected && focus.selected_object_kind == tab) {
    model->setCurrentIndex(object_model_->index(focus.selected_object_index, 0),
                           QItemSelectionModel::NoUpdate);
  }
  list_selection_by_program_ = false;
  RedrawMap();
  ShowCell();
}

bool CMainDlg::ToggleObjectAt(Qt::KeyboardModifiers modifiers, QPoint point) {
  if (!(modifiers & Qt::ControlModifier) || (modifiers & Qt::ShiftModifier)) return false;
  const ViewRect view = view_rect();
  if (!PointInView(view, point.x(), point.y())) return false;
  // What a click there picks, at the view's zoom step.
  const PicturePoint at = PicturePointAt(point);
  const Selection picked = map_view_.PickAt(at.x, at.y);
  if (picked.selection_mode != kObjectSelected) return false;
  // The pending edits are stored first, as with every press on the surface.
  StoreCellEdits();
  const ObjectRef object{picked.selected_object_kind,
                         static_cast<std::size_t>(picked.selected_object_index)};
  document_.Select(ToggledObject(document_.selection(), object));
  if (document_.selection().Holds(object) && object_tabs_->currentIndex() != object.kind) {
    const QSignalBlocker blocker(object_tabs_);
    object_tabs_->setCurrentIndex(object.kind);
    FillObjectList();
  }
  ShowSelection();
  return true;
}

void CMainDlg::BeginCellDrag(Qt::KeyboardModifiers modifiers, QPoint point) {
  cell_drag_.reset();
  if (modifiers != Qt::NoModifier || selection().selection_mode != kCellSelected ||
      !PointInView(view_rect(), point.x(), point.y())) {
    return;
  }
  const CellAt pressed{selection().selected_cell_x, selection().selected_cell_y};
  cell_drag_ = CellDrag{pressed, pressed, point, false};
}

bool CMainDlg::MoveCellDrag(QPoint point) {
  if (!cell_drag_) return false;
  // Until the pointer has gone the drag distance, the press is a click on the cell.
  cell_drag_->started =
      cell_drag_->started || (point - cell_drag_->pressed_at).manhattanLength() >=
                                 QGuiApplication::styleHints()->startDragDistance();
  if (!cell_drag_->started) return true;
  const std::optional<CellAt> cell = CellUnder(point);
  if (!cell || *cell == cell_drag_->last) return true;
  cell_drag_->last = *cell;
  const CellAt& a = cell_drag_->pressed;
  // The objects join the rectangle when the button is released: finding them reads every record.
  document_.Select(StageSelection::OfCells(
      CellRect::Between(a.column, a.row, cell->column, cell->row), a.column, a.row));
  RedrawMap();
  ShowCell();
  return true;
}

void CMainDlg::FinishCellDrag() {
  if (!cell_drag_) return;
  const CellDrag drag = *cell_drag_;
  cell_drag_.reset();
  if (!drag.started) return;
  document_.Select(CellsBetween(stage(), drag.pressed.column, drag.pressed.row, drag.last.column,
                                drag.last.row));
  ShowSelection();
}

void CMainDlg::ForgetListRows() {
  // A row chosen by the user counts only when it becomes selected: rows the program selected for
  // the other objects would otherwise be reported as the ones the user left, and the last of them
  // would win.
  if (!SelectsMany(document_.selection())) return;
  list_selection_by_program_ = true;
  object_list_->selectionModel()->clearSelection();
  list_selection_by_program_ = false;
}

bool CMainDlg::TakeListModifierClick(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyRelease && watched == object_list_) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Control || key == Qt::Key_Alt) RunCommand([this] { EndMoveBurst(); });
    return false;
  }
  // Ctrl+arrows and Alt+arrows move the selected objects here too: a click on a marker gives the
  // list the focus.
  if (event->type() == QEvent::KeyPress && watched == object_list_ &&
      TakeObjectMoveKey(static_cast<QKeyEvent*>(event))) {
    return true;
  }
  if (event->type() == QEvent::KeyPress && watched == object_list_) {
    switch (static_cast<QKeyEvent*>(event)->key()) {
      case Qt::Key_Up:
      case Qt::Key_Down:
      case Qt::Key_PageUp:
      case Qt::Key_PageDown:
      case Qt::Key_Home:
      case Qt::Key_End:
        ForgetListRows();
        break;
      default:
        break;
    }
    return false;
  }
  if (event->type() != QEvent::MouseButtonPress || watched != object_list_->viewport()) {
    return false;
  }
  const auto* press = static_cast<QMouseEvent*>(event);
  const Qt::KeyboardModifiers modifiers = press->modifiers();
  if (press->button() != Qt::LeftButton) return false;
  if (!(modifiers & (Qt::ControlModifier | Qt::ShiftModifier))) {
    ForgetListRows();
    return false;
  }
  const ObjectTab tab = CurrentTab();
  const QModelIndex index = object_list_->indexAt(press->position().toPoint());
  if (!IsObjectKind(tab) || !index.isValid()) return false;
  const ObjectRef row{tab, static_cast<std::size_t>(index.row())};
  RunCommand([&] {
    const Selection& focus = selection();
    if (modifiers & Qt::ShiftModifier) {
      // A run from the object in focus, when it is one of this tab; else the row alone.
      const bool anchored = focus.selection_mode == kObjectSelected &&
                            focus.selected_object_kind == tab && focus.selected_object_index >= 0;
      const ObjectRef anchor =
          anchored ? ObjectRef{tab, static_cast<std::size_t>(focus.selected_object_index)} : row;
      document_.Select(ObjectRun(tab, anchor.index, row.index, anchor));
    } else {
      document_.Select(ToggledObject(document_.selection(), row));
    }
    object_list_->setFocus();
    ShowSelection();
  });
  return true;
}

void CMainDlg::PaintSelectionOutlines(QPainter& painter) const {
  const StageSelection& selected = document_.selection();
  if (!SelectsMany(selected) || !stage().loaded()) return;
  const ViewRect view = view_rect();
  painter.save();
  painter.setClipRect(QRect(view.left, view.top, view.width(), view.height()));
  const int64_t dx = int64_t{view.left} - h_bar_->Position();
  const int64_t dy = int64_t{view.top} - v_bar_->Position();
  // In the pixels of the picture at the view's zoom step.
  const ZoomStep zoom_step = zoom();
  const int64_t cell = zoom_step.cell_pixels();
  const int64_t map_rows = stage().map_height;
  const auto on_screen = [&](int64_t left, int64_t top, int64_t right, int64_t bottom) {
    const int64_t limit = int64_t{1} << 30;
    const auto clamp = [limit](int64_t v) {
      return static_cast<int>(std::clamp(v, -limit, limit));
    };
    return QRect(QPoint(clamp(left + dx), clamp(top + dy)),
                 QPoint(clamp(right + dx - 1), clamp(bottom + dy - 1)));
  };
  const QRect visible(view.left, view.top, view.width(), view.height());
  for (const ObjectRef& object : selected.objects()) {
    const Selection& focus = selected.focus();
    // The renderer outlines the object in focus.
    if (focus.selection_mode == kObjectSelected && focus.selected_object_kind == object.kind &&
        focus.selected_object_index == static_cast<int64_t>(object.index)) {
      continue;
    }
    const std::optional<ObjectPoint> p = ObjectPositionOf(stage(), object.kind, object.index);
    if (!p) continue;
    const PicturePoint at = ZoomedObjectPoint(p->x, p->y, stage().map_height, zoom_step);
    // Around the marker, repeated at 32 and 64 pixels a cell; around the dot below 16.
    const int64_t half = zoom_step.Small() ? 5 : 7 * zoom_step.repeat();
    const QRect r = on_screen(at.x - half, at.y - half, at.x + half, at.y + half);
    if (r.intersects(visible)) Outline2(painter, r, ColourOf(kSelectedObjectPen));
  }
  const CellRect& cells = selected.cells();
  if (IsManyCells(cells)) {
    const QRect r = on_screen(cell * cells.left, cell * FlipRowLine(map_rows, cells.top),
                              cell * cells.right, cell * FlipRowLine(map_rows, cells.bottom));
    Outline2(painter, r, ColourOf(kSelectedCellPen));
  }
  painter.restore();
}

}  // namespace quillmere
