// The main window's map handlers: scrolling, clicks on the map and the cell inspector.
#include "app/control_ids.h"
#include "app/main_dlg.h"
#include "catalogue/cell_properties.h"
#include "editing/selection_edits.h"
#include "platform/number_field.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace quillmere {
namespace {

using platform::Utf8;

// The text an inspector field shows, as it shows it.
QString FieldText(const QWidget* field) {
  if (const auto* edit = qobject_cast<const QLineEdit*>(field)) return edit->text();
  if (const auto* combo = qobject_cast<const QComboBox*>(field)) return combo->currentText();
  return {};
}

// One notch of a mouse wheel (Qt's eighths of a degree) scrolls the view by one cell.
constexpr int kWheelNotch = 120;

}  // namespace

void CMainDlg::ConnectMapEvents() {
  for (platform::ScrollBar* bar : {h_bar_, v_bar_}) {
    // A wheel notch over a bar moves the view as far as one over the view itself.
    bar->SetWheelStep(WheelStepPixels(zoom()));
    connect(bar, &platform::ScrollBar::scrollRequest, this,
            [this, bar](int request, int thumb_position) {
              RunCommand([&] { OnMapScroll(request, thumb_position, bar); });
            });
  }
  connect(apply_cell_, &QPushButton::clicked, this, Command([this] { ApplyCell(); }));
}

void CMainDlg::OnMapScroll(int request, int thumb_position, platform::ScrollBar* bar) {
  if (bar != h_bar_ && bar != v_bar_) return;
  // Set even when unchanged, so the bar is redrawn for every request.
  bar->SetPosition(NewScrollPosition(bar->State(), request, thumb_position));
  ShowScrolledView();
}

void CMainDlg::wheelEvent(QWheelEvent* event) {
  const QPoint point = event->position().toPoint();
  if (!PointInView(view_rect(), point.x(), point.y())) {
    QDialog::wheelEvent(event);
    return;
  }
  event->accept();
  if (ZoomWheel(event)) return;
  QPoint delta = event->angleDelta();
  if (event->modifiers() & Qt::ShiftModifier) {
    // Shift turns the wheel sideways (unless the platform has done so already).
    delta = QPoint(delta.y() != 0 ? delta.y() : delta.x(), 0);
  }
  // Fine-grained wheels send parts of a notch; they add up to whole cells.
  wheel_remainder_ += delta;
  const QPoint notches(wheel_remainder_.x() / kWheelNotch, wheel_remainder_.y() / kWheelNotch);
  wheel_remainder_ -= notches * kWheelNotch;
  if (notches.isNull()) return;

  // Turning the wheel away from the user (a positive delta) moves the view up or to the left.
  bool moved = false;
  const int64_t pixels = WheelStepPixels(zoom());
  const auto step = [&moved, pixels](platform::ScrollBar* bar, int bar_notches) {
    if (bar_notches == 0) return;
    const int before = bar->Position();
    bar->SetPosition(
        ClampScrollPosition(bar->State(), int64_t{before} - int64_t{bar_notches} * pixels));
    moved = moved || bar->Position() != before;
  };
  step(h_bar_, notches.x());
  step(v_bar_, notches.y());
  if (moved) RunCommand([this] { ShowScrolledView(); });
}

void CMainDlg::ShowScrolledView() {
  if (!map_view_.Scroll(display_options(), view_place())) {
    RedrawMap();
    return;
  }
  UpdateNavigator();
  RepaintView();
}

void CMainDlg::OnMapClick(Qt::KeyboardModifiers /*modifiers*/, QPoint point) {
  // ApplyCell's own redraw and ShowCell would be undone at once by those below.
  const Selection before = selection();
  // The outlines of a selection of many are drawn over the whole view, which is then drawn again.
  const bool many_before = SelectsMany(document_.selection());
  ForgetListRows();
  // A stored edit can change what neighbouring cells draw; then the view's picture no longer
  // shows the stage, and the view is drawn again whole.
  StoreCellEdits();

  const ViewRect view = view_rect();
  if (PointInView(view, point.x(), point.y())) {
    // A point in the view beyond the map's cells that hits no object selects nothing.
    const PicturePoint at = PicturePointAt(point);
    Select(map_view_.PickAt(at.x, at.y));
    if (selection().selection_mode == kObjectSelected) {
      const ObjectTab kind = selection().selected_object_kind;
      if (object_tabs_->currentIndex() != kind) {
        {
          // The program's own tab change is not a notification of the tab control.
          const QSignalBlocker blocker(object_tabs_);
          object_tabs_->setCurrentIndex(kind);
        }
        FillObjectList();
      }
      SelectObjectRow(selection().selected_object_index);
    }
  } else {
    Select(Selection{});
  }
  if (many_before || !RedrawSelectionChange(before)) RedrawMap();
  // Shows the picked cell, or empties the nine texts and disables 1032.
  ShowCell();
}

bool CMainDlg::RedrawSelectionChange(const Selection& before) {
  const std::optional<std::vector<PictureRect>> drawn =
      map_view_.RedrawSelectionChange(display_options(), view_place(), before);
  if (!drawn) return false;
  const ViewRect view = view_rect();
  const Surface& picture = map_view_.picture();
  for (const PictureRect& part : *drawn) {
    update(QRect(static_cast<int>(view.left + part.left - picture.origin_x()),
                 static_cast<int>(view.top + part.top - picture.origin_y()),
                 static_cast<int>(part.right - part.left),
                 static_cast<int>(part.bottom - part.top)));
  }
  UpdateNavigator();
  return true;
}

std::array<QWidget*, 9> CMainDlg::InspectorFields() const {
  // In id order, 1016 to 1024, as kInspectorIds; held as members, so no lookup by id is needed.
  return {cell_position_, cell_shape_,   cell_terrain_, cell_material_, cell_slide_speed_,
          cell_submap0_,  cell_submap1_, cell_submap2_, cell_box_};
}

void CMainDlg::ShowCell() {
  if (ShowManyCells()) return;
  const std::array<QWidget*, 9> fields = InspectorFields();
  // What the fields show from here on is the stage's, not typing: Ctrl+Z in a field then takes
  // back the stage's last change rather than bringing back a text replaced here.
  if (selection().selection_mode != kCellSelected) {
    for (QWidget* field : fields) {
      if (auto* edit = qobject_cast<QLineEdit*>(field); edit && !edit->text().isEmpty()) {
        edit->setText(QString());
      }
      if (auto* combo = qobject_cast<QComboBox*>(field); combo && !combo->currentText().isEmpty()) {
        combo->setEditText(QString());
      }
      platform::ForgetTyping(field);
    }
    apply_cell_->setEnabled(false);
    FollowInspectorBaseline();
    return;
  }
  apply_cell_->setEnabled(true);
  const CellTexts texts =
      ShowCellTexts(stage(), selection().selected_cell_x, selection().selected_cell_y);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // The combo boxes show the text in their edit field; no list item is selected. A field that
    // shows its text already keeps it (its caret to the start, its typing forgotten), so unless it
    // was typed into it is neither laid out nor painted again: mostly only the position and a few
    // fields change from one cell to the next.
    if (FieldText(fields[i]) == Utf8(texts[i])) {
      platform::ForgetTyping(fields[i]);
      continue;
    }
    platform::SetFieldText(fields[i], Utf8(texts[i]));
  }
  FollowInspectorBaseline();
}

void CMainDlg::ApplyCell() {
  if (!StoreCellEdits()) return;
  RedrawMap();
  ShowCell();
}

CellTexts CMainDlg::InspectorTexts() const {
  CellTexts texts;
  const std::array<QWidget*, 9> fields = InspectorFields();
  // Whatever the field holds, picked from the list or typed, as a number field is read.
  for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = platform::NumberFieldText(fields[i]);
  return texts;
}

bool CMainDlg::StoreCellEdits() {
  if (StoreManyCellEdits()) return true;
  const Selection& selected = selection();
  if (selected.selection_mode != kCellSelected) return false;
  document_.Apply(CellTextsChange(stage(), selected.selected_cell_x, selected.selected_cell_y,
                                  InspectorTexts()));
  return true;
}

}  // namespace quillmere
