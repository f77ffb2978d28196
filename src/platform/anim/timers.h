#pragma once
// One-shot and repeating timers on the frame clock. A timer fires at most once per frame, however
// far behind it is; a repeating timer's next time is counted from when it was due, so a 1 ms timer
// fires once every frame. cancel() stops it for good; pause()/resume() keep the time left.
#include <functional>
#include <memory>
#include <vector>

#include "platform/anim/frame_clock.h"
#include "platform/scoped.h"

namespace hv {

namespace detail {
struct TimerState;
}

class TimerHandle {
 public:
  TimerHandle() = default;
  explicit TimerHandle(std::weak_ptr<detail::TimerState> s) : state_(std::move(s)) {}
  void cancel();
  void pause();
  void resume();
  bool isActive() const;
  bool isPaused() const;

 private:
  std::weak_ptr<detail::TimerState> state_;
};

// Cancels the timer when it goes out of scope.
using ScopedTimer = Scoped<TimerHandle>;

class Timers {
 public:
  explicit Timers(const FrameClock& clock) : clock_(clock) {}
  Timers(const Timers&) = delete;
  Timers& operator=(const Timers&) = delete;

  // Runs `action` once, `ms` from now.
  TimerHandle after(double ms, std::function<void()> action);
  // Runs `action(count)` every `ms`; `iterations` 0 repeats for ever. count starts at 1.
  TimerHandle every(double ms, std::function<void(int count)> action, int iterations = 0);

  void cancelAll();
  void pauseAll();
  void resumeAll();

  // Fires what is due, in the order the timers were made.
  void update();
  int activeCount() const;

 private:
  TimerHandle add(std::shared_ptr<detail::TimerState> state);
  const FrameClock& clock_;
  std::vector<std::shared_ptr<detail::TimerState>> active_;
  std::vector<std::shared_ptr<detail::TimerState>> added_;
  bool updating_ = false;
};

}  // namespace hv
