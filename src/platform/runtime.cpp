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

Runtime::Runtime(Size content, Resources& resources, FontMetrics& metrics)
    : stage_(std::make_shared<Stage>(content)),
      display_(*stage_, resources, metrics),
      timers_(clock_),
      tweens_(clock_),
      touches_(*stage_),
      scenes_(*stage_, timers_, touches_) {}

Runtime::~Runtime() {
  scenes_.clear();
  tweens_.cancelAll();
  timers_.cancelAll();
  stage_->removeAll();
}

void Runtime::setRenderer(Renderer* renderer) {
  renderer_ = renderer;
  display_.setRenderer(renderer);
}

int Runtime::addFrameListener(std::function<void()> listener) {
  frameListeners_.push_back({nextToken_, std::move(listener)});
  return nextToken_++;
}

void Runtime::removeFrameListener(int token) {
  std::erase_if(frameListeners_, [&](const Listener& l) { return l.token == token; });
}

int Runtime::addPoller(std::function<void()> poller) {
  pollers_.push_back({nextToken_, std::move(poller)});
  return nextToken_++;
}

void Runtime::removePoller(int token) {
  std::erase_if(pollers_, [&](const Listener& l) { return l.token == token; });
}

int Runtime::addSystemListener(std::function<void(SystemEvent)> listener) {
  systemListeners_.emplace_back(nextToken_, std::move(listener));
  return nextToken_++;
}

void Runtime::removeSystemListener(int token) {
  std::erase_if(systemListeners_, [&](const auto& l) { return l.first == token; });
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
    if (suspended_) return;
    suspended_ = true;
  } else if (event == SystemEvent::Resume) {
    if (!suspended_) return;
    suspended_ = false;
  }
  const auto listeners = systemListeners_;
  // Not a structured binding: clang 14 does not let a lambda capture one.
  for (const auto& listener : listeners) guarded([&] { listener.second(event); });
}

void Runtime::runListeners(std::vector<Listener>& list) {
  // Copy the tokens: a listener may remove itself or others.
  std::vector<int> tokens;
  tokens.reserve(list.size());
  for (const auto& l : list) tokens.push_back(l.token);
  for (int token : tokens) {
    for (auto& l : list) {
      if (l.token == token) {
        auto fn = l.fn;
        guarded(fn);
        break;
      }
    }
  }
}

void Runtime::frame() {
  if (!suspended_) {
    ++clock_.frame;
    clock_.now = double(clock_.frame) * FrameClock::kFrameMs;
  }
  stage_->setNow(clock_.now);

  while (!input_.empty()) {
    TouchEvent e = input_.front();
    input_.pop_front();
    guarded([&] { touches_.dispatch(e); });
  }
  if (!suspended_) {
    guarded([&] { timers_.update(); });
    guarded([&] { tweens_.update(); });
    runListeners(frameListeners_);
  }
  runListeners(pollers_);
  if (renderer_ && drawing_) {
    guarded([&] {
      renderer_->draw(*stage_);
      renderer_->present();
    });
  }
}

}  // namespace hv
