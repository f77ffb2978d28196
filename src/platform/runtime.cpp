/*
 * Drives the game one frame at a time: update() advances the clock, then runs listeners, queued
 * touches, timers and tweens, and frame() draws or, without drawing, settles the display's pending
 * captures. Callbacks go through guarded(), so what they throw ends in reportError(). Suspending
 * stops the clock, timers, tweens and per-frame listeners, while frame-start listeners, touches
 * and pollers keep running.
 */
#include "platform/runtime.h"

#include <exception>

#include "platform/log.h"

namespace hv {

const char* systemEventName(SystemEvent e) {
  switch (e) {
    case SystemEvent::Start:
      return "applicationStart";
    case SystemEvent::Suspend:
      return "applicationSuspend";
    case SystemEvent::Resume:
      return "applicationResume";
    case SystemEvent::Exit:
      return "applicationExit";
  }
  return "applicationUnknown";
}

// Members are built in the order the header declares them, so the clock and stage must stay
// declared before the parts built from them.
Runtime::Runtime(Size content, Resources& resources, FontMetrics& metrics)
    : stage_(std::make_shared<Stage>(content)),
      display_(*stage_, resources, metrics),
      timers_(clock_),
      tweens_(clock_),
      touches_(*stage_),
      scenes_(
          *stage_, timers_, touches_, [this] { display_.sceneChanged(); }, &display_) {}

Runtime::~Runtime() {
  // Scenes go first, while the timers, tweens and stage that their teardown may use still hold
  // their contents.
  scenes_.clear();
  tweens_.cancelAll();
  timers_.cancelAll();
  stage_->removeAll();
}

void Runtime::setRenderer(Renderer* renderer) {
  renderer_ = renderer;
  display_.setRenderer(renderer);
}

ListenerHandle Runtime::addFrameStartListener(std::function<void()> listener) {
  return frameStartListeners_.add(std::move(listener));
}

ListenerHandle Runtime::addFrameListener(std::function<void()> listener) {
  return frameListeners_.add(std::move(listener));
}

ListenerHandle Runtime::addPoller(std::function<void()> poller) {
  return pollers_.add(std::move(poller));
}

ListenerHandle Runtime::addSystemListener(std::function<void(SystemEvent)> listener) {
  return systemListeners_.add(std::move(listener));
}

ListenerHandle Runtime::addRequestListener(std::function<bool(AppRequest)> listener) {
  return requestListeners_.add(std::move(listener));
}

bool Runtime::sendRequest(AppRequest request) {
  return requestListeners_.forEachUntil([&](const auto& fn) {
    bool taken = false;
    // A listener that throws leaves `taken` false, so the request passes on to the next one.
    guarded([&] { taken = fn(request); });
    return taken;
  });
}

void Runtime::reportError(const std::string& message) {
  if (errorHandler_) {
    errorHandler_(message);
  } else {
    log::line("Unhandled error: {}", message);
  }
}

void Runtime::guarded(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    reportError(e.what());
  } catch (...) {
    reportError("unknown error");
  }
}

void Runtime::sendSystemEvent(SystemEvent event) {
  if (event == SystemEvent::Suspend) {
    // A repeated Suspend, or a Resume without one, reaches no listener; otherwise the flag changes
    // first, so listeners already see the new state.
    if (suspended_) return;
    suspended_ = true;
  } else if (event == SystemEvent::Resume) {
    if (!suspended_) return;
    suspended_ = false;
  }
  systemListeners_.forEachUntil([&](const auto& fn) {
    guarded([&] { fn(event); });
    return false;
  });
}

void Runtime::runListeners(ListenerList<void()>& list) {
  list.forEachUntil([&](const auto& fn) {
    guarded(fn);
    return false;
  });
}

void Runtime::frame() {
  update();
  if (renderer_ && drawing_) {
    draw();
  } else if (display_.hasPendingCaptures()) {
    display_.takeCaptures();
    display_.deliverCaptures([this](const std::function<void()>& fn) { guarded(fn); });
  }
  if (!renderer_ || !drawing_)
    display_.deliverPicturesReady([this](const std::function<void()>& fn) { guarded(fn); });
}

void Runtime::draw() {
  if (!renderer_) return;
  guarded([&] {
    display_.takeCaptures();
    renderer_->draw(*stage_);
    renderer_->present();
  });
  display_.deliverCaptures([this](const std::function<void()>& fn) { guarded(fn); });
  display_.deliverPicturesReady([this](const std::function<void()>& fn) { guarded(fn); });
}

void Runtime::update() {
  if (!suspended_) {
    ++clock_.frame;
    // Multiplied from the frame count rather than summed, so rounding errors do not build up:
    // frame 60 is at about 1000 ms.
    clock_.now = double(clock_.frame) * FrameClock::kFrameMs;
  }
  stage_->setNow(clock_.now);
  runListeners(frameStartListeners_);

  while (!input_.empty()) {
    TouchEvent e = input_.front();
    // Popped before dispatch, so a touch whose handler throws is not tried again, and one queued
    // by a handler still goes out in this frame.
    input_.pop_front();
    guarded([&] { touches_.dispatch(e); });
  }
  if (!suspended_) {
    guarded([&] { timers_.update(); });
    guarded([&] { tweens_.update(); });
    runListeners(frameListeners_);
  }
  runListeners(pollers_);
}

}  // namespace hv
