#include "platform/scroll_bar.h"

#include <QMouseEvent>
#include <QSignalBlocker>
#include <QWheelEvent>

#include <algorithm>

namespace quillmere::platform {

ScrollBar::ScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent) {
  setSingleStep(1);
  setTracking(true);
  Sync();
  connect(this, &QAbstractSlider::actionTriggered, this, &ScrollBar::OnActionTriggered);
}

void ScrollBar::SetRange(int minimum, int maximum) {
  state_.minimum = minimum;
  state_.maximum = std::max(minimum, maximum);
  const int64_t positions = int64_t{state_.maximum} - state_.minimum + 1;
  if (state_.page > positions) state_.page = static_cast<int>(positions);
  state_.position = ClampScrollPosition(state_, state_.position);
  Sync();
}

void ScrollBar::SetPageSize(int page) {
  const int64_t positions = int64_t{state_.maximum} - state_.minimum + 1;
  state_.page = static_cast<int>(std::clamp<int64_t>(page, 1, positions));
  state_.position = ClampScrollPosition(state_, state_.position);
  Sync();
}

void ScrollBar::SetPosition(int64_t position) {
  state_.position = ClampScrollPosition(state_, position);
  Sync();
}

void ScrollBar::Sync() {
  // Qt's own range is [minimum, limit] with the page as its page step, which makes the thumb's
  // share of the trough the page's share of the range.
  syncing_ = true;
  const QSignalBlocker blocker(this);
  setRange(state_.minimum, state_.limit());
  setPageStep(state_.page);
  setValue(state_.position);
  setSliderPosition(state_.position);
  syncing_ = false;
  update();
}

void ScrollBar::wheelEvent(QWheelEvent* event) {
  event->accept();
  const QPoint delta = event->angleDelta();
  // A horizontal bar turns with either wheel, as Qt's bars do.
  wheel_remainder_ += orientation() == Qt::Horizontal && delta.x() != 0 ? delta.x() : delta.y();
  constexpr int kNotch = 120;
  const int notches = wheel_remainder_ / kNotch;
  wheel_remainder_ -= notches * kNotch;
  if (notches == 0) return;
  const int64_t wanted = int64_t{state_.position} - int64_t{notches} * wheel_step_;
  const int64_t thumb = std::clamp<int64_t>(wanted, state_.minimum, state_.limit());
  emit scrollRequest(kThumbTrack, static_cast<int>(thumb));
  emit scrollRequest(kEndScroll, 0);
}

void ScrollBar::OnActionTriggered(int action) {
  if (syncing_) return;
  // Qt has already moved the slider position for the action; the handler decides instead, so the
  // bar goes back to where it was before the request is sent.
  const int thumb = sliderPosition();
  {
    const QSignalBlocker blocker(this);
    setSliderPosition(state_.position);
  }
  int request = kEndScroll;
  switch (action) {
    case SliderSingleStepSub:
      request = kLineUp;
      break;
    case SliderSingleStepAdd:
      request = kLineDown;
      break;
    case SliderPageStepSub:
      request = kPageUp;
      break;
    case SliderPageStepAdd:
      request = kPageDown;
      break;
    case SliderToMinimum:
      request = kToTop;
      break;
    case SliderToMaximum:
      request = kToBottom;
      break;
    case SliderMove:
      request = kThumbTrack;
      last_thumb_ = thumb;
      break;
    default:
      return;
  }
  emit scrollRequest(request, thumb);
  // The value Qt sets after this slot is the slider position: keep it at what the handler set.
  const QSignalBlocker blocker(this);
  setSliderPosition(state_.position);
}

void ScrollBar::mousePressEvent(QMouseEvent* event) {
  last_thumb_ = state_.position;
  QScrollBar::mousePressEvent(event);
}

void ScrollBar::mouseReleaseEvent(QMouseEvent* event) {
  const bool dragging = isSliderDown();
  QScrollBar::mouseReleaseEvent(event);
  if (event->button() != Qt::LeftButton) return;
  if (dragging) emit scrollRequest(kThumbPosition, last_thumb_);
  emit scrollRequest(kEndScroll, state_.position);
  Sync();
}

}  // namespace quillmere::platform
