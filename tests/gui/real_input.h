// Input as a user gives it. Mouse presses, moves and releases (with the keyboard modifiers held)
// go to the window system's window of the control's top-level window, at the control's position:
// Qt hands them to whatever widget lies under that point, so a click on a covered, hidden or
// disabled control does not reach it. Keys go to the window too, which hands them to its shortcuts
// and its focused widget, and so do files dropped on it. Every GUI behaviour a user triggers with
// the mouse, the keyboard or a drop is tested through these.
#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPoint>
#include <QPointF>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QUrl>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace quillmere::testing {

// The top-level window of a control, shown (and laid out) if it is not yet.
inline QWidget* ShownWindowOf(const QWidget* control) {
  QWidget* top = control->window();
  if (!top->isVisible()) {
    top->show();
    QApplication::processEvents();
  }
  return top;
}

// The point of the control's top-level window where the control's point local lies.
inline QPoint InWindow(const QWidget* control, QPoint local) {
  return control->mapTo(control->window(), local);
}

// The widget that a press at the control's point local reaches: the deepest visible child of the
// top-level window under that point, looking through the widgets that let presses through (labels,
// group boxes); nullptr on the window's own surface.
inline QWidget* WidgetUnder(const QWidget* control, QPoint local) {
  return ShownWindowOf(control)->childAt(InWindow(control, local));
}

// Whether a press at the control's point local reaches the control (or a part of it, such as the
// edit field of a combo box): it is visible, enabled and nothing lies above it there.
inline bool Reaches(const QWidget* control, QPoint local) {
  const QWidget* under = WidgetUnder(control, local);
  return under != nullptr && (under == control || control->isAncestorOf(under)) &&
         control->isEnabled();
}
inline bool ReachesCentre(const QWidget* control) {
  return Reaches(control, control->rect().center());
}
// What lies under the control's centre, for failure messages.
inline std::string NameUnderCentre(const QWidget* control) {
  const QWidget* under = WidgetUnder(control, control->rect().center());
  if (under == nullptr) return "the window surface";
  return std::string(under->metaObject()->className()) + " \"" + under->objectName().toStdString() +
         "\"";
}

// A left click (press and release) at the control's point local, through the window system.
inline void ClickAt(QWidget* control, QPoint local, Qt::KeyboardModifiers modifiers = {},
                    Qt::MouseButton button = Qt::LeftButton) {
  QWidget* top = ShownWindowOf(control);
  QTest::mouseClick(top->windowHandle(), button, modifiers, InWindow(control, local));
  QApplication::processEvents();
}
// A left click at the control's centre.
inline void Click(QWidget* control, Qt::KeyboardModifiers modifiers = {}) {
  ClickAt(control, control->rect().center(), modifiers);
}
// A left double click at the control's point local.
inline void DoubleClickAt(QWidget* control, QPoint local) {
  QWidget* top = ShownWindowOf(control);
  QTest::mouseDClick(top->windowHandle(), Qt::LeftButton, {}, InWindow(control, local));
  QApplication::processEvents();
}
// A press alone (the button stays down) and its release, for handlers that act on the press.
inline void PressAt(QWidget* control, QPoint local, Qt::KeyboardModifiers modifiers = {}) {
  QTest::mousePress(ShownWindowOf(control)->windowHandle(), Qt::LeftButton, modifiers,
                    InWindow(control, local));
  QApplication::processEvents();
}
inline void ReleaseAt(QWidget* control, QPoint local, Qt::KeyboardModifiers modifiers = {}) {
  QTest::mouseRelease(ShownWindowOf(control)->windowHandle(), Qt::LeftButton, modifiers,
                      InWindow(control, local));
  QApplication::processEvents();
}

// Mouse input at points of a top-level window, for gestures: the button held down while the
// mouse moves, modifiers held through a whole drag. Each event goes straight to the window
// system's window, which hands it to the widget under the point (or to the one that has grabbed
// the mouse).
class Mouse {
 public:
  explicit Mouse(QWidget* window) : window_(window) {}

  void Press(QPoint point, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    Send(QEvent::MouseButtonPress, point, Qt::LeftButton, Qt::LeftButton, modifiers);
  }
  void MoveTo(QPoint point, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    Send(QEvent::MouseMove, point, Qt::NoButton, Qt::LeftButton, modifiers);
  }
  void Release(QPoint point, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    Send(QEvent::MouseButtonRelease, point, Qt::LeftButton, Qt::NoButton, modifiers);
  }
  void Click(QPoint point, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    Press(point, modifiers);
    Release(point, modifiers);
  }
  // Press at from, moves in steps of at most 4 pixels to to, release there.
  void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    Press(from, modifiers);
    const QPoint delta = to - from;
    const int steps = std::max(1, std::max(std::abs(delta.x()), std::abs(delta.y())) / 4);
    for (int i = 1; i <= steps; ++i) MoveTo(from + delta * i / steps, modifiers);
    Release(to, modifiers);
  }

 private:
  void Send(QEvent::Type type, QPoint point, Qt::MouseButton button, Qt::MouseButtons buttons,
            Qt::KeyboardModifiers modifiers) {
    const QPointF global = window_->mapToGlobal(QPointF(point));
    QMouseEvent event(type, QPointF(point), global, button, buttons, modifiers);
    QApplication::sendEvent(window_->windowHandle(), &event);
    QApplication::processEvents();
  }

  QWidget* window_;
};

// A local file dragged over a top-level window to a point of it and dropped there, through the
// window system's window. True when the window accepted the drag.
inline bool DropFile(QWidget* window, QPoint point, const std::string& path) {
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
  data.setText(QString::fromStdString(path));
  QWindow* handle = window->windowHandle();
  QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(handle, &enter);
  const bool accepted = enter.isAccepted();
  QDropEvent drop(QPointF(point), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(handle, &drop);
  QApplication::processEvents();
  return accepted;
}

// A key pressed and released in the window: its shortcuts, then its focused widget, get it.
inline void PressKey(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
  QWidget* top = ShownWindowOf(window);
  QTest::keyClick(top->windowHandle(), key, modifiers);
  QApplication::processEvents();
}
// Text typed into the window's focused widget, key by key.
inline void TypeText(QWidget* window, const QString& text) {
  QWidget* top = ShownWindowOf(window);
  for (const QChar c : text) {
    const Qt::Key key =
        c.unicode() < 0x80 ? QTest::asciiToKey(static_cast<char>(c.unicode())) : Qt::Key_unknown;
    QTest::sendKeyEvent(QTest::Click, top->windowHandle(), key, QString(c), Qt::NoModifier);
  }
  QApplication::processEvents();
}
// Clicks a field, selects all its text and types text in its place.
inline void ClickAndType(QWidget* field, const QString& text) {
  Click(field);
  PressKey(field, Qt::Key_A, Qt::ControlModifier);
  PressKey(field, Qt::Key_Delete);
  TypeText(field, text);
}

// The centre of a combo box's arrow (where a click opens the list of an editable combo box too).
inline QPoint ComboArrowCentre(const QComboBox* combo) {
  QStyleOptionComboBox option;
  option.initFrom(combo);
  option.editable = combo->isEditable();
  option.rect = combo->rect();
  const QRect arrow =
      combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, combo);
  return arrow.isValid() && !arrow.isEmpty() ? arrow.center() : combo->rect().center();
}

// Opens a combo box's list with a click on its arrow and clicks the entry. Fails the test when
// the list does not open or the entry cannot be shown.
inline void PickComboEntry(QComboBox* combo, int entry) {
  ClickAt(combo, ComboArrowCentre(combo));
  QAbstractItemView* view = combo->view();
  ASSERT_TRUE(QTest::qWaitFor([view] { return view->isVisible(); }, 2000))
      << "the list of combo box " << combo->objectName().toStdString() << " did not open";
  const QModelIndex index = combo->model()->index(entry, combo->modelColumn());
  ASSERT_TRUE(index.isValid()) << "entry " << entry;
  view->scrollTo(index);
  QApplication::processEvents();
  // The list ignores a release that comes within a double-click time of its opening (that is the
  // release of the click that opened it).
  QTest::qWait(QApplication::doubleClickInterval() + 50);
  ClickAt(view->viewport(), view->visualRect(index).center());
  ASSERT_TRUE(QTest::qWaitFor([view] { return !view->isVisible(); }, 2000))
      << "the list of combo box " << combo->objectName().toStdString() << " stayed open";
}

// Clicks a tab of a tab control.
inline void ClickTab(QTabWidget* tabs, int tab) {
  QTabBar* bar = tabs->tabBar();
  ClickAt(bar, bar->tabRect(tab).center());
}

// A click on one of a scroll bar's arrows (last: the right or lower one) or into its trough
// beside the thumb (page: towards the end when last).
inline void ClickScrollArrow(QScrollBar* bar, bool last) {
  QStyleOptionSlider option;
  option.initFrom(bar);
  option.orientation = bar->orientation();
  option.minimum = bar->minimum();
  option.maximum = bar->maximum();
  option.sliderPosition = bar->sliderPosition();
  option.sliderValue = bar->value();
  option.pageStep = bar->pageStep();
  option.singleStep = bar->singleStep();
  option.subControls = QStyle::SC_All;
  const QRect arrow = bar->style()->subControlRect(
      QStyle::CC_ScrollBar, &option,
      last ? QStyle::SC_ScrollBarAddLine : QStyle::SC_ScrollBarSubLine, bar);
  ClickAt(bar, arrow.center());
}

}  // namespace quillmere::testing
