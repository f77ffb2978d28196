/*
 * Keeps one-shot and repeating timers in a list that update() walks once per call, running those
 * that are due. Handles reach the shared state weakly, so they turn inert once update() has
 * dropped a finished timer. Cancelling just marks the state done; the sweep at the end of update()
 * removes it. Timers made inside a callback wait in a second list and join the first after the
 * walk.
 */
#include "platform/anim/timers.h"

#include <algorithm>
#include <exception>

namespace hv {
namespace detail {

struct TimerState {
  const FrameClock* clock = nullptr;
  double period = 0;
  double due = 0;
  int iterations = 1;  // 0 = for ever
  int count = 0;
  std::function<void(int)> action;
  bool done = false;
  bool paused = false;
  double remaining = 0;
};

}  // namespace detail

using detail::TimerState;

void TimerHandle::cancel() {
  if (auto s = state_.lock()) s->done = true;
}

void TimerHandle::pause() {
  if (auto s = state_.lock(); s && !s->paused && !s->done) {
    s->paused = true;
    // Keeps the time left rather than the due time: a timer due at 500 and paused at 300 has 200
    // left, and resumed at 1000 it is due at 1200.
    s->remaining = s->due - s->clock->now;
  }
}

void TimerHandle::resume() {
  if (auto s = state_.lock(); s && s->paused) {
    s->paused = false;
    s->due = s->clock->now + s->remaining;
  }
}

bool TimerHandle::isActive() const {
  auto s = state_.lock();
  return s && !s->done;
}

bool TimerHandle::isPaused() const {
  auto s = state_.lock();
  return s && s->paused;
}

TimerHandle Timers::add(std::shared_ptr<TimerState> state) {
  state->clock = &clock_;
  TimerHandle handle(state);
  (updating_ ? added_ : active_).push_back(std::move(state));
  return handle;
}

TimerHandle Timers::after(double ms, std::function<void()> action) {
  auto s = std::make_shared<TimerState>();
  s->period = ms;
  s->due = clock_.now + ms;
  s->iterations = 1;
  s->action = [a = std::move(action)](int) { a(); };
  return add(std::move(s));
}

TimerHandle Timers::every(double ms, std::function<void(int)> action, int iterations) {
  auto s = std::make_shared<TimerState>();
  s->period = ms;
  s->due = clock_.now + ms;
  // A negative count becomes 0, which repeats for ever.
  s->iterations = std::max(0, iterations);
  s->action = std::move(action);
  return add(std::move(s));
}

void Timers::cancelAll() {
  for (auto& s : active_) s->done = true;
  for (auto& s : added_) s->done = true;
}

void Timers::pauseAll() {
  for (auto& s : active_) TimerHandle(s).pause();
}

void Timers::resumeAll() {
  for (auto& s : active_) TimerHandle(s).resume();
}

int Timers::activeCount() const {
  int n = 0;
  for (const auto& s : active_) n += !s->done;
  for (const auto& s : added_) n += !s->done;
  return n;
}

void Timers::update() {
  const double now = clock_.now;
  updating_ = true;
  // A callback that throws does not stop the others; the first error is passed on at the end.
  std::exception_ptr failure;
  for (std::size_t i = 0; i < active_.size(); ++i) {
    auto s = active_[i];
    // The small tolerance lets a timer fire on its frame when summed frame times land a hair below
    // the due time.
    if (s->done || s->paused || now + 1e-9 < s->due) continue;
    ++s->count;
    // Marked before the action runs, so isActive() is already false inside the last call.
    if (s->iterations != 0 && s->count >= s->iterations) s->done = true;
    s->due += std::max(s->period, 1e-3);
    try {
      s->action(s->count);
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  updating_ = false;
  std::erase_if(active_, [](const auto& s) { return s->done; });
  for (auto& s : added_) active_.push_back(std::move(s));
  added_.clear();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace hv
