// The main window's zoom steps (Ctrl+wheel, Ctrl++ and Ctrl+-, Ctrl+0, Ctrl+9), the navigator
// tool window (F2, Ctrl+G for its go-to field) and the overlays the view colours the cells by.
#include "app/main_dlg.h"
#include "app/navigator.h"
#include "document/coordinates.h"
#include "view/go_to.h"
#include "view/readout.h"
#include "view/zoom_step.h"
#include "view/zoomed_renderer.h"

#include <QAction>
#include <QKeySequence>
#include <QWheelEvent>

#include <algorithm>
#include <memory>

namespace quillmere {
namespace {

// Qt gives wheel turns in eighths of a degree, and a notch of a common mouse wheel is 15 degrees,
// so 15 * 8.
constexpr int kWheelNotch = 120;
}  // namespace

// Makes one action for each shortcut and gathers them in a list that the handlers share. The
// navigator is made only when F2 or Ctrl+G first needs it; by then the list is full, so it takes
// over every key added here.
void CMainDlg::ConnectZoomEvents() {
  // The zoom keys and F2 work in the navigator's window too.
  auto shared = std::make_shared<QList<QAction*>>();
  // The list is held by a shared pointer copied into the lambdas, because the navigator is made
  // long after this method has returned.
  const auto add_key = [this, shared](const QList<QKeySequence>& keys, auto handler) {
    auto* action = new QAction(this);
    action->setShortcuts(keys);
    // A window shortcut answers only while a window that holds the action is active, which is why
    // the navigator needs the actions added to it as well.
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, Command(handler));
    addAction(action);
    shared->append(action);
  };
  // A key press names no point, so the key steps keep the middle of the view in place.
  const auto centre = [this] {
    const ViewRect view = view_rect();
    return QPoint(view.left + view.width() / 2, view.top + view.height() / 2);
  };
  add_key({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Plus),
           QKeySequence(Qt::CTRL | Qt::Key_Equal)},
          [this, centre] { ZoomAbout(zoom().In(), centre()); });
  add_key({QKeySequence(Qt::CTRL | Qt::Key_Minus)},
          [this, centre] { ZoomAbout(zoom().Out(), centre()); });
  add_key({QKeySequence(Qt::CTRL | Qt::Key_0)},
          [this, centre] { ZoomAbout(ZoomStep(), centre()); });
  add_key({QKeySequence(Qt::CTRL | Qt::Key_9)}, [this, centre] {
    const ViewRect view = view_rect();
    ZoomAbout(LargestStepShowingWholeMap(stage(), view.width(), view.height()), centre());
  });
  const auto make_navigator = [this, shared] {
    if (navigator_ != nullptr) return;
    CNavigator::Hooks hooks;
    hooks.centre_on = [this](int64_t x, int64_t y) { RunCommand([&] { CentreViewOn(x, y); }); };
    hooks.go_to = [this](const QString& text) {
      // The hook must answer at once whether the text was understood, so the command's result is
      // carried out through a captured local.
      bool found = false;
      RunCommand([&] { found = GoTo(text); });
      return found;
    };
    hooks.overlay_chosen = [this](Overlay chosen) { RunCommand([&] { SetOverlay(chosen); }); };
    hooks.readout_at = [this](QPoint point) -> std::optional<PointerReadout> {
      if (!stage().loaded() || !PointInView(view_rect(), point.x(), point.y())) return std::nullopt;
      const PicturePoint at = PicturePointAt(point);
      return ReadoutAt(stage(), at.x, at.y, zoom(), &Markers());
    };
    navigator_ = new CNavigator(this, document_, std::move(hooks));
    navigator_->addActions(*shared);
    // SetOverlay tells the navigator only of later changes, so a new one is given the current
    // overlay here.
    navigator_->ShowOverlay(overlay());
    // Beside the main window, not over it.
    navigator_->move(frameGeometry().right() + 8, frameGeometry().top());
  };
  add_key({QKeySequence(Qt::Key_F2)}, [this, make_navigator] {
    make_navigator();
    navigator_->setVisible(!navigator_->isVisible());
    UpdateNavigator();
  });
  add_key({QKeySequence(Qt::CTRL | Qt::Key_G)}, [this, make_navigator] {
    make_navigator();
    navigator_->show();
    navigator_->raise();
    navigator_->activateWindow();
    UpdateNavigator();
    navigator_->FocusGoTo();
  });
}

// Changes the step so that the picture under the point, given in client pixels, stays there as far
// as the scroll ranges allow. Does nothing when the step is the current one or does not fit the
// view.
void CMainDlg::ZoomAbout(ZoomStep to, QPoint point) {
  const ZoomStep from = zoom();
  const ViewRect view = view_rect();
  if (to == from || !stage().loaded() || view.width() <= 0 || view.height() <= 0 ||
      !ZoomStepFits(stage(), view.width(), view.height(), to)) {
    return;
  }
  // Worked out before anything changes: the bar positions are pixels of the old step and mean
  // nothing at the new one.
  const ScrollTarget target = ScrollKeepingPoint(from, h_bar_->Position(), v_bar_->Position(),
                                                 point.x() - view.left, point.y() - view.top, to);
  map_view_.SetZoom(to, view.width(), view.height());
  h_bar_->SetRange(0, ZoomedScrollMaximum(stage().map_width, view.width(), to));
  v_bar_->SetRange(0, ZoomedScrollMaximum(stage().map_height, view.height(), to));
  // Clamped only after both ranges are set, since the clamp reads the bar's state, which must
  // already be that of the new step.
  h_bar_->SetPosition(ClampScrollPosition(h_bar_->State(), target.horizontal));
  v_bar_->SetPosition(ClampScrollPosition(v_bar_->State(), target.vertical));
  for (platform::ScrollBar* bar : {h_bar_, v_bar_}) bar->SetWheelStep(WheelStepPixels(to));
  RedrawMap();
}

// Without Ctrl the event is left to the caller. With Ctrl it is taken even when no whole notch has
// built up, so that it does not scroll the view.
bool CMainDlg::ZoomWheel(QWheelEvent* event) {
  if (!(event->modifiers() & Qt::ControlModifier)) return false;
  const QPoint delta = event->angleDelta();
  // Fine-grained wheels send parts of a notch; they add up to whole steps.
  wheel_remainder_.ry() += delta.y() != 0 ? delta.y() : delta.x();
  // The division rounds towards zero and the rest keeps its sign: -300 gives -2 notches and leaves
  // -60, and another -60 then makes one more step out.
  const int notches = wheel_remainder_.y() / kWheelNotch;
  wheel_remainder_.ry() -= notches * kWheelNotch;
  if (notches == 0) return true;
  // Turning the wheel away from the user zooms in.
  ZoomStep to = zoom();
  // The steps are added up first and applied once, so a fast turn redraws the map once.
  for (int i = 0; i < std::abs(notches); ++i) to = notches > 0 ? to.In() : to.Out();
  const QPoint point = event->position().toPoint();
  RunCommand([&] {
    ZoomAbout(to, point);
    // The readout names what now lies under the pointer.
    if (navigator_ != nullptr && navigator_->isVisible() && stage().loaded()) {
      const PicturePoint at = PicturePointAt(point);
      navigator_->ShowReadout(ReadoutAt(stage(), at.x, at.y, zoom(), &Markers()));
    }
  });
  return true;
}

void CMainDlg::SetOverlay(Overlay chosen) {
  if (chosen == overlay()) return;
  map_view_.SetOverlay(chosen);
  if (navigator_ != nullptr) navigator_->ShowOverlay(chosen);
  RedrawMap();
}

void CMainDlg::UpdateNavigator() {
  if (navigator_ == nullptr || !resources_) return;
  navigator_->Follow(document_, *resources_, display_options(), overlay(), zoom(), view_place());
}

// Takes a pixel of the navigator's overview, not of the view's picture, and scrolls the view to
// have that place in its middle; near the map's edges the clamp stops it short.
void CMainDlg::CentreViewOn(int64_t x, int64_t y) {
  if (navigator_ == nullptr || navigator_->overview().empty()) return;
  const ViewRect view = view_rect();
  const int64_t z = zoom().cell_pixels();
  // With 2 pixels a cell in the overview and 16 in the view, overview pixel 10 covers view pixels
  // 80 to 87, and (2 * 10 + 1) * 16 / (2 * 2) gives 84.
  const int64_t s = navigator_->overview().zoom().cell_pixels();
  // The middle of the navigator's pixel, at the view's step.
  const auto at_view = [z, s](int64_t p) { return ((2 * p + 1) * z) / (2 * s); };
  // Kept to tell whether the bars really moved; at an edge the clamp can leave both as they were,
  // and then nothing is drawn.
  const int hpos = h_bar_->Position();
  const int vpos = v_bar_->Position();
  h_bar_->SetPosition(ClampScrollPosition(h_bar_->State(), at_view(x) - view.width() / 2));
  v_bar_->SetPosition(ClampScrollPosition(v_bar_->State(), at_view(y) - view.height() / 2));
  if (h_bar_->Position() != hpos || v_bar_->Position() != vpos) ShowScrolledView();
}

// Returns false, with the selection and pending edits untouched, when the text names no target.
bool CMainDlg::GoTo(const QString& text) {
  const std::optional<Selection> target = ParseGoTo(stage(), text.trimmed().toStdString());
  if (!target) return false;
  // The inspector's pending edits go into the cell selected until now, as with a click.
  StoreCellEdits();
  Select(*target);
  if (target->selection_mode == kCellSelected) {
    // The middle of the cell.
    BringIntoView(PositionOfCell(target->selected_cell_x, 8),
                  PositionOfCell(target->selected_cell_y, 8));
    RedrawMap();
    ShowCell();
  } else {
    // Any target that is not a cell is taken as an object, so its kind and index must be set.
    SelectObjectOnMap(target->selected_object_kind,
                      static_cast<std::size_t>(target->selected_object_index));
  }
  return true;
}

}  // namespace quillmere
