// The main window's side of the find and lint tool window: opening it, going to what it names,
// applying its changes as one undo step, and marking its matches over the view.
#include "app/find_window.h"
#include "app/main_dlg.h"
#include "view/viewport.h"

#include <QPainter>
#include <QPen>
#include <QTabWidget>

#include <algorithm>

namespace quillmere {

namespace {

// The marks' pen: two pixels inside each mark, in a colour no map pass draws with.
constexpr QRgb kMarkColour = qRgb(0, 200, 255);
constexpr int kMarkPen = 2;

}  // namespace

void CMainDlg::OpenFindWindow() {
  if (find_window_ == nullptr) {
    find_window_ = new FindWindow(*this);
    document_.AddObserver(find_window_);
  }
  find_window_->Open();
}

void CMainDlg::GoToObject(ObjectTab kind, std::size_t index) {
  StoreCellEdits();
  document_.Select(StageSelection::OfObjects({ObjectRef{kind, index}}, ObjectRef{kind, index}));
  SelectObjectOnMap(kind, index);
}

void CMainDlg::GoToCell(uint32_t column, uint32_t row) {
  StoreCellEdits();
  Selection cell;
  cell.selection_mode = kCellSelected;
  cell.selected_cell_x = column;
  cell.selected_cell_y = row;
  Select(cell);
  BringIntoView(int64_t{16} * column + 8, int64_t{16} * row + 8);
  RedrawMap();
  ShowCell();
}

void CMainDlg::SelectAndShow(const StageSelection& selection) {
  StoreCellEdits();
  document_.Select(selection);
  const Selection& focus = selection.focus();
  if (focus.selection_mode == kObjectSelected && focus.selected_object_index >= 0) {
    SelectObjectOnMap(focus.selected_object_kind,
                      static_cast<std::size_t>(focus.selected_object_index));
    return;
  }
  if (focus.selection_mode == kCellSelected) {
    BringIntoView(int64_t{16} * focus.selected_cell_x + 8, int64_t{16} * focus.selected_cell_y + 8);
  }
  RedrawMap();
  ShowCell();
}

bool CMainDlg::ApplyAsOneStep(const std::vector<StageChange>& changes) {
  if (changes.empty()) return true;
  // Pending inspector edits are a step of their own, before this one.
  StoreCellEdits();
  document_.BeginGesture();
  bool applied = true;
  for (const StageChange& change : changes) {
    if (!document_.Apply(change)) {
      applied = false;
      break;
    }
  }
  const bool made = document_.EndGesture();
  // A change that did not fit takes the step back whole.
  if (!applied && made) document_.Undo();
  // The list's rows followed the changes; the tab shown is filled again for records that moved.
  FillObjectList();
  const Selection& focus = selection();
  if (focus.selection_mode == kObjectSelected && focus.selected_object_kind == CurrentTab() &&
      focus.selected_object_index >= 0) {
    SelectObjectRow(focus.selected_object_index);
  }
  RedrawMap();
  ShowCell();
  return applied;
}

void CMainDlg::PaintFindMarks(QPainter& painter) const {
  const Surface& picture = map_view_.picture();
  if (find_window_ == nullptr || picture.width() == 0) return;
  const ViewRect view = view_rect();
  const int64_t left = picture.origin_x();
  const int64_t top = picture.origin_y();
  // The marks lie on the 16-pixel picture; the view shows it at its zoom step.
  const ZoomStep zoom_step = zoom();
  const std::vector<PictureRect> marks = find_window_->MarksIn(SixteenPixelPart(
      PictureRect{left, top, left + view.width(), top + view.height()}, zoom_step));
  if (marks.empty()) return;
  painter.save();
  painter.setClipRect(QRect(view.left, view.top, view.width(), view.height()));
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::NoBrush);
  const QColor colour = QColor::fromRgb(kMarkColour);
  // Below 16 pixels a cell a frame of one pixel, at least 3 pixels a side.
  const int pen = zoom_step.Small() ? 1 : kMarkPen * zoom_step.repeat();
  for (const PictureRect& mark : marks) {
    const int64_t mark_left = ZoomedPixelOf(mark.left, zoom_step);
    const int64_t mark_top = ZoomedPixelOf(mark.top, zoom_step);
    const int64_t mark_right = std::max(ZoomedPixelOf(mark.right, zoom_step), mark_left + 3);
    const int64_t mark_bottom = std::max(ZoomedPixelOf(mark.bottom, zoom_step), mark_top + 3);
    const int x = static_cast<int>(view.left + mark_left - left);
    const int y = static_cast<int>(view.top + mark_top - top);
    const int w = static_cast<int>(mark_right - mark_left);
    const int h = static_cast<int>(mark_bottom - mark_top);
    // A frame pen pixels wide inside the mark.
    painter.fillRect(QRect(x, y, w, pen), colour);
    painter.fillRect(QRect(x, y + h - pen, w, pen), colour);
    painter.fillRect(QRect(x, y, pen, h), colour);
    painter.fillRect(QRect(x + w - pen, y, pen, h), colour);
  }
  painter.restore();
}

}  // namespace quillmere
