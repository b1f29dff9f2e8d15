// The main window shown offscreen with a stage opened, and the mouse as the user drives it: presses
// and wheel turns go to the window system's window, which hands them to the widget under the
// pointer as real input does.
#pragma once

#include "resources/resources.h"
#include "view/map_renderer.h"
#include "view/surface.h"
#include "window_harness.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QWheelEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdint>

namespace quillmere::testing {

struct MapWindow : WindowHarness {
  explicit MapWindow(const Stage& stage) {
    OpenStage(stage);
    window->show();
    QApplication::processEvents();
  }

  CMainDlg& w() const { return *window; }
  ViewRect view() const { return window->view_rect(); }

  // The client point that shows map point (x, y) (x from the left, y upward from the bottom).
  QPoint PointOf(int64_t x, int64_t y) const {
    const ViewRect v = view();
    const int64_t map_pixels_high = int64_t{16} * window->stage().map_height;
    return QPoint(static_cast<int>(v.left + x - h_bar()->Position()),
                  static_cast<int>(v.top + (map_pixels_high - 1 - y) - v_bar()->Position()));
  }

  // A left press and release at a client point.
  void ClickAt(QPoint point) const {
    QWindow* handle = window->windowHandle();
    const QPointF global = window->mapToGlobal(QPointF(point));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(point), global, Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(point), global, Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &release);
    QApplication::processEvents();
  }
  void ClickMap(int64_t x, int64_t y) const { ClickAt(PointOf(x, y)); }

  // A wheel turn at a client point; 120 is one notch, positive away from the user.
  void Wheel(QPoint point, QPoint angle_delta, Qt::KeyboardModifiers modifiers = {}) const {
    QWheelEvent wheel(QPointF(point), window->mapToGlobal(QPointF(point)), QPoint(), angle_delta,
                      Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(window->windowHandle(), &wheel);
    QApplication::processEvents();
  }
  QPoint ViewCentre() const {
    const ViewRect v = view();
    return QPoint(v.left + v.width() / 2, v.top + v.height() / 2);
  }

  // What the screen shows in the view, after the pending paints.
  QImage ScreenView() const {
    QApplication::processEvents();
    const ViewRect v = view();
    return window->screen()
        ->grabWindow(window->winId(), v.left, v.top, v.width(), v.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  }

  // The whole picture drawn afresh from the window's stage, options and selection.
  Surface FullRedraw() const { return WholePicture(*window); }
  // The part of a full redraw the view shows at the current scroll positions.
  QImage FullRedrawView() const {
    const Surface picture = FullRedraw();
    const ViewRect v = view();
    QImage image(v.width(), v.height(), QImage::Format_RGB32);
    for (int y = 0; y < v.height(); ++y) {
      for (int x = 0; x < v.width(); ++x) {
        image.setPixel(x, y, picture.pixel(x + h_bar()->Position(), y + v_bar()->Position()));
      }
    }
    return image;
  }
};

// The window text of an inspector control (the edit field of a combo box).
inline QString InspectorText(const CMainDlg& window, int id) {
  if (const auto* edit = window.control<QLineEdit>(id)) return edit->text();
  return window.control<QComboBox>(id)->currentText();
}
// Types a text into an inspector control, replacing what it holds.
inline void SetInspectorText(const CMainDlg& window, int id, const QString& text) {
  if (auto* edit = window.control<QLineEdit>(id)) {
    edit->setText(text);
  } else {
    window.control<QComboBox>(id)->setEditText(text);
  }
}

// The first pixel where two pictures differ, as text; empty when they are equal.
inline std::string FirstPixelDifference(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return "sizes differ";
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb pa = a.pixel(x, y) | 0xFF000000u;
      const QRgb pb = b.pixel(x, y) | 0xFF000000u;
      if (pa != pb) {
        return "(" + std::to_string(x) + "," + std::to_string(y) + "): " + std::to_string(pa) +
               " != " + std::to_string(pb);
      }
    }
  }
  return {};
}

}  // namespace quillmere::testing
