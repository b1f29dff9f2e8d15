// A scroll bar control with these range, page size and position rules:
//  - the range is [minimum, maximum] (both ends are positions);
//  - a page size larger than the number of positions (maximum - minimum + 1) is reduced to that
//    number when it is set, and a later change of the range never enlarges it again (a smaller
//    range reduces it likewise);
//  - the scroll limit, the highest position the bar holds, is maximum - (page - 1);
//  - a position set outside [minimum, limit] is brought to the nearer end.
// The bar itself never moves on user input: every user action becomes a request
// (view/viewport.h ScrollRequest codes 0..8) passed to scrollRequest, and the handler decides the
// new position with NewScrollPosition and sets it with SetPosition. The state is set and read
// through this class only: Qt's own range, page step and value mirror it (Qt's range ends at the
// limit), and Qt's setters and getters of them are hidden here.
#pragma once

#include "view/viewport.h"

#include <QScrollBar>

#include <algorithm>
#include <cstdint>

namespace quillmere::platform {

class ScrollBar : public QScrollBar {
  Q_OBJECT

 public:
  explicit ScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

  // The range; the page size shrinks to the number of positions if it exceeds it, and the position
  // is brought into [minimum, limit].
  void SetRange(int minimum, int maximum);
  // The page size, reduced to the number of positions; values below 1 count as 1.
  void SetPageSize(int page);
  // The position, brought into [minimum, limit].
  void SetPosition(int64_t position);

  int Maximum() const { return state_.maximum; }
  int PageSize() const { return state_.page; }
  int Position() const { return state_.position; }
  int Limit() const { return state_.limit(); }
  // Range, page and position, as NewScrollPosition takes them.
  const ScrollBarState& State() const { return state_; }

  // How far one notch of the mouse wheel over the bar moves it, in positions (1 unless set).
  void SetWheelStep(int positions) { wheel_step_ = std::max(1, positions); }

 signals:
  // A user action: line or page steps (0..3), the thumb released at or dragged to thumb_position
  // (4, 5), an end (6, 7), the end of a scrolling action (8). Also the mouse wheel (as a drag of
  // the thumb to the position the wheel asks for).
  void scrollRequest(int request, int thumb_position);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  // A notch of the wheel asks for the thumb wheel_step positions on (away from the user: towards
  // the minimum); parts of a notch add up. Qt's own step would stop at the page size.
  void wheelEvent(QWheelEvent* event) override;

 private:
  using QAbstractSlider::maximum;
  using QAbstractSlider::minimum;
  using QAbstractSlider::pageStep;
  using QAbstractSlider::setMaximum;
  using QAbstractSlider::setMinimum;
  using QAbstractSlider::setPageStep;
  using QAbstractSlider::setRange;
  using QAbstractSlider::setSliderPosition;
  using QAbstractSlider::setValue;
  using QAbstractSlider::sliderPosition;
  using QAbstractSlider::value;

  void OnActionTriggered(int action);
  void Sync();

  ScrollBarState state_;
  bool syncing_ = false;
  int last_thumb_ = 0;  // where the thumb was last dragged to
  int wheel_step_ = 1;
  int wheel_remainder_ = 0;  // wheel turns short of a whole notch
};

}  // namespace quillmere::platform
