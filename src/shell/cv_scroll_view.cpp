/*
 * Moves a group by finger and lets it coast. During a drag, touch() sets the position directly
 * while track() samples it once a frame to derive a velocity; the lift hands that velocity to
 * coastStep(), which moves the view until both components are zero. The bounds are public and read
 * afresh at each move, so an owner may change them between moves.
 */
#include "shell/cv_scroll_view.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime.h"

namespace hv {

std::shared_ptr<CVScrollView> CVScrollView::create(Runtime& runtime, Group* parent, Options options) {
  auto view = make<CVScrollView>(parent, runtime, std::move(options));
  // The view keeps this listener, so a shared pointer captured in it would keep the view alive for
  // good; the weak one lets it go.
  std::weak_ptr<DisplayObject> weak = view;
  view->setTouchListener([weak](const TouchEvent& event) {
    auto self = std::static_pointer_cast<CVScrollView>(weak.lock());
    return self ? self->touch(event) : false;
  });
  return view;
}

CVScrollView::CVScrollView(Runtime& runtime, Options options)
    : top(options.top),
      bottom(options.bottom),
      left(options.left),
      right(options.right),
      listener(std::move(options.listener)),
      runtime_(runtime),
      viewportWidth_(options.viewportWidth > 0 ? options.viewportWidth : runtime.display().contentWidth()) {
  y = bottom;
}

CVScrollView::~CVScrollView() = default;

float CVScrollView::smallestX() const {
  const Bounds b = contentBounds();
  // The width is divided by the view's scale, with a floor that avoids division by zero: bounds
  // 600 wide at scale 0.5 count as 1200, so a viewport of 800 gives 800 - 1200 = -400.
  const float own = b.xMax > b.xMin ? (b.xMax - b.xMin) / std::max(xScale, 0.0001f) : 0;
  return viewportWidth_ - own + right;
}

void CVScrollView::setIsLocked(bool locked) {
  locked_ = locked;
  vx_ = vy_ = 0;
  stopCoasting();
  // A drag under way ends here: its lift will be ignored.
  if (locked) tracker_.cancel();
}

void CVScrollView::stopCoasting() {
  coast_.cancel();
}

void CVScrollView::report(std::string_view phase) {
  if (listener) listener(x, y, phase);
}

bool CVScrollView::touch(const TouchEvent& event) {
  if (locked_) return true;
  auto& touches = runtime_.touches();
  switch (event.phase) {
    case TouchPhase::Began:
      fingerX_ = event.x;
      fingerY_ = event.y;
      vx_ = vy_ = 0;
      stopCoasting();
      // The tracker starts from where the view stands now, so a finger that goes down and lifts
      // without moving leaves it standing.
      trackTime_ = runtime_.now();
      trackX_ = x;
      trackY_ = y;
      tracker_ = runtime_.addFrameListener([this] { track(); });
      touches.setFocus(shared_from_this(), event.id);
      break;
    case TouchPhase::Moved: {
      // Only the finger that holds this view's focus may move it.
      if (touches.focus(event.id).get() != this) break;
      const float dx = event.x - fingerX_, dy = event.y - fingerY_;
      fingerX_ = event.x;
      fingerY_ = event.y;
      // std::clamp needs its low bound not above its high one. Content of 300 in a viewport of 800
      // gives a smallest x of 500; the min brings that down to left, and the view stays put.
      if (!horizontalScrollDisabled) x = std::clamp(x + dx, std::min(smallestX(), left), left);
      if (!verticalScrollDisabled) y = std::clamp(y + dy, bottom, std::max(bottom, top));
      report("moved");
      break;
    }
    case TouchPhase::Ended:
    case TouchPhase::Cancelled:
      if (!tracker_.isActive()) break;
      // The clock restarts at the lift, so the first coasting step covers only the time since
      // then.
      coastTime_ = runtime_.now();
      coast_ = runtime_.addFrameListener([this] { coastStep(); });
      tracker_.cancel();
      touches.clearFocus(event.id);
      break;
  }
  return true;
}

void CVScrollView::track() {
  const double now = runtime_.now();
  const double dt = now - trackTime_;
  trackTime_ = now;
  // Two calls at the same clock time would divide by zero; the last velocity is kept instead.
  // Otherwise a move of 32 in a dt of 16 gives a velocity of 2.
  if (dt <= 0) return;
  vx_ = float((x - trackX_) / dt);
  vy_ = float((y - trackY_) / dt);
  trackX_ = x;
  trackY_ = y;
}

void CVScrollView::coastStep() {
  const double now = runtime_.now();
  const double dt = now - coastTime_;
  coastTime_ = now;
  if (std::abs(vx_) < kStopSpeed) vx_ = 0;
  if (std::abs(vy_) < kStopSpeed) vy_ = 0;
  vx_ *= kFriction;
  vy_ *= kFriction;
  // Friction is applied per call, the distance per elapsed time. A velocity of 2 drops to 1.8 and
  // over a dt of 16 moves the view 28.8; from 100 that is 128.8, floored to 128.
  x = std::floor(x + float(vx_ * dt));
  y = std::floor(y + float(vy_ * dt));
  const float highest = std::max(bottom, top);
  if (y > highest || y < bottom) {
    y = std::clamp(y, bottom, highest);
    // Reaching a bound ends the motion on this axis only; the other may coast on.
    vy_ = 0;
  }
  if (!horizontalScrollDisabled) {
    const float smallest = std::min(smallestX(), left);
    if (x > left || x < smallest) {
      x = std::clamp(x, smallest, left);
      vx_ = 0;
    }
  }
  report("scrolled");
  if (vx_ == 0 && vy_ == 0) stopCoasting();
}

void CVScrollView::scrollBy(float dy) {
  if (locked_ || verticalScrollDisabled) return;
  vx_ = vy_ = 0;
  stopCoasting();
  y = std::clamp(y + dy, bottom, std::max(bottom, top));
  report("moved");
}

void CVScrollView::cleanUp() {
  tracker_.cancel();
  coast_.cancel();
}

}  // namespace hv
