// Input as the user gives it while editing: keys to the focused widget (shortcuts included), the
// mouse pressed, moved and released at window positions with modifiers, a file dropped on the
// window.
#pragma once

#include "real_input.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <QUrl>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace quillmere::testing {

// A key typed into the active window with the focus where it is: the window's shortcuts, then
// the focused widget, get it, as from the keyboard.
inline void TypeKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWidget* focus = QApplication::focusWidget();
  if (focus == nullptr) {
    ADD_FAILURE() << "no widget has the keyboard focus";
    return;
  }
  PressKey(focus->window(), key, modifiers);
}

// Mouse input to the window system's window of a top-level widget, at client points.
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

// A local file dragged over the window to a client point and dropped there. True when the window
// accepted the drag.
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

}  // namespace quillmere::testing
