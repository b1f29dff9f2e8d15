// The main window at any size: at the template's size every control lies where the template puts
// it; a larger window gives the extra room to the map view and the object list, and the other
// controls keep their sizes, anchored to their nearest edges.
#include "app/control_ids.h"
#include "app/main_dlg.h"
#include "view/viewport.h"

#include <QResizeEvent>

#include <algorithm>

namespace quillmere {
namespace {

// How a control follows the window's extra width dx and height dy. The view takes two thirds of
// the extra height, the object panel below it the rest.
enum class Anchor {
  kTopLeft,     // the left column's buttons, the display options
  kLeftColumn,  // the load log: as tall as the window allows
  kTopRight,    // the about box button, the cell inspector
  kViewWidth,   // the horizontal bar along the top of the view
  kViewHeight,  // the vertical bar along its left side
  kBelowView,   // the object tabs and list: below the view, as wide and tall as the rest allows
  kBesideList,  // the list buttons at the view's lower right corner
};

Anchor AnchorOf(int id) {
  switch (id) {
    case kIdLoadLog:
      return Anchor::kLeftColumn;
    case kIdAbout:
      return Anchor::kTopRight;
    case kIdHorizontalBar:
      return Anchor::kViewWidth;
    case kIdVerticalBar:
      return Anchor::kViewHeight;
    case kIdObjectTabs:
    case kIdObjectList:
      return Anchor::kBelowView;
    case kIdMoveObjectUp:
    case kIdMoveObjectDown:
    case kIdEditObject:
    case kIdAddObject:
    case kIdDeleteObject:
      return Anchor::kBesideList;
    default:
      break;
  }
  // The cell inspector: the group box and everything in it.
  const bool inspector = (id >= kIdPropertyGroup && id <= kIdCellSubMap0Label) ||
                         id == kIdApplyCell || id == kIdCellSubMap2Label || id == kIdCellBoxLabel;
  return inspector ? Anchor::kTopRight : Anchor::kTopLeft;
}

QRect Anchored(QRect rect, Anchor anchor, int dx, int dy) {
  const int view_dy = dy * 2 / 3;
  switch (anchor) {
    case Anchor::kTopLeft:
      return rect;
    case Anchor::kLeftColumn:
      return rect.adjusted(0, 0, 0, dy);
    case Anchor::kTopRight:
      return rect.translated(dx, 0);
    case Anchor::kViewWidth:
      return rect.adjusted(0, 0, dx, 0);
    case Anchor::kViewHeight:
      return rect.adjusted(0, 0, 0, view_dy);
    case Anchor::kBelowView:
      return rect.adjusted(0, view_dy, dx, dy);
    case Anchor::kBesideList:
      return rect.translated(dx, view_dy);
  }
  return rect;
}

}  // namespace

void CMainDlg::MakeResizable() {
  template_size_ = size();
  for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    const int id = platform::ControlId(child);
    if (id >= 0) template_geometry_.push_back({child, id, child->geometry()});
  }
  // No smaller than the template: below it the controls would overlap.
  setMinimumSize(template_size_);
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  setWindowFlags((windowFlags() & ~Qt::MSWindowsFixedSizeDialogHint) |
                 Qt::WindowMaximizeButtonHint);
}

void CMainDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  const int dx = std::max(0, width() - template_size_.width());
  const int dy = std::max(0, height() - template_size_.height());
  const ViewRect before = view_rect();
  for (const ControlPlace& place : template_geometry_) {
    place.widget->setGeometry(Anchored(place.rect, AnchorOf(place.id), dx, dy));
  }
  PlaceFieldMarks();
  PlaceRestoreButton();
  const ViewRect after = view_rect();
  if (after.width() == before.width() && after.height() == before.height()) return;
  RunCommand([this] { FollowViewSize(); });
}

void CMainDlg::FollowViewSize() {
  const ViewRect view = view_rect();
  // The ranges by the same formulas as after a load; the positions stay where they were as far as
  // the new ranges allow.
  const int hpos = h_bar_->Position();
  const int vpos = v_bar_->Position();
  // The picture is at least the view's size; the document's markers' index grows with it. A zoom
  // step at which it would not fit goes back to 16 pixels a cell.
  const bool fits = stage().loaded() && map_view_.FollowViewSize(view.width(), view.height());
  h_bar_->SetRange(0, ZoomedScrollMaximum(stage().map_width, view.width(), zoom()));
  v_bar_->SetRange(0, ZoomedScrollMaximum(stage().map_height, view.height(), zoom()));
  h_bar_->SetPosition(hpos);
  v_bar_->SetPosition(vpos);
  if (!fits) return;
  RedrawMap();
}

}  // namespace quillmere
