/*
 * Drives the runtime frame by frame, for a span of milliseconds or a count of frames. Taps and
 * drags are built from single touch phases; each queues one event, then runs one frame, so
 * gestures use up frames too.
 */
#include "platform/headless_runtime.h"

#include <cmath>

namespace hv {

HeadlessRuntime::HeadlessRuntime(Size content)
    : HeadlessOwned{std::make_unique<Resources>(), std::make_unique<ApproximateFontMetrics>()},
      Runtime(content, *ownResources_, *ownMetrics_) {}

// The owned pointers stay null here, as the caller supplies both objects.
HeadlessRuntime::HeadlessRuntime(Size content, Resources& resources, FontMetrics& metrics)
    : Runtime(content, resources, metrics) {}

void HeadlessRuntime::advance(double ms) {
  if (ms <= 0) return;
  // Starting from the later of the two keeps a shortfall within the tolerance below from adding up
  // over many calls.
  target_ = std::max(target_, now()) + ms;
  // Tolerate float error: a frame due at 16.6666 ms counts as reached at "17 ms" asked.
  // While suspended the clock stands still, so the span is counted in frames run instead.
  double reached = now();
  while (reached + 1e-6 < target_) {
    frame();
    reached = isSuspended() ? reached + FrameClock::kFrameMs : now();
  }
  // Suspended at 500, advance(100) sets the target to 600; left there, the next advance(100) would
  // run to 700, twice the span asked.
  if (isSuspended()) target_ = now();
}

void HeadlessRuntime::advanceFrames(int frames) {
  for (int i = 0; i < frames; ++i) frame();
  target_ = now();
}

void HeadlessRuntime::send(TouchPhase phase, float x, float y, int id) {
  TouchEvent e;
  e.phase = phase;
  e.x = x;
  e.y = y;
  e.id = id;
  queueTouch(e);
  advanceFrames(1);
}

void HeadlessRuntime::touchDown(float x, float y, int id) {
  send(TouchPhase::Began, x, y, id);
}
void HeadlessRuntime::touchMove(float x, float y, int id) {
  send(TouchPhase::Moved, x, y, id);
}
void HeadlessRuntime::touchUp(float x, float y, int id) {
  send(TouchPhase::Ended, x, y, id);
}
void HeadlessRuntime::touchCancel(float x, float y, int id) {
  send(TouchPhase::Cancelled, x, y, id);
}

void HeadlessRuntime::tap(float x, float y) {
  touchDown(x, y);
  touchUp(x, y);
}

void HeadlessRuntime::drag(const std::vector<Point>& points, int framesPerStep) {
  if (points.empty()) return;
  touchDown(points.front().x, points.front().y);
  for (std::size_t i = 1; i < points.size(); ++i) {
    touchMove(points[i].x, points[i].y);
    // touchMove() already ran one frame: three points at framesPerStep 3 take 1 + 2*3 + 1 = 8
    // frames.
    if (framesPerStep > 1) advanceFrames(framesPerStep - 1);
  }
  touchUp(points.back().x, points.back().y);
}

}  // namespace hv
