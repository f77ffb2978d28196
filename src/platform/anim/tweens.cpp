/*
 * Moves display object properties and free values along easing curves, and runs plain waits
 * through the same path. The public calls build a shared state and hand it to add(), which stamps
 * the clock time; update() then works out progress from that stamp, writes the values and fires
 * completions. Handles hold the state weakly, and cancelling only marks it done, so the list keeps
 * its shape until update() sweeps it. Tweens added from within update() wait in a second list and
 * get their first step on a later call.
 */
#include "platform/anim/tweens.h"

#include <algorithm>
#include <exception>

#include "platform/display/display_object.h"

namespace hv {
namespace detail {

struct Property {
  float DisplayObject::*member;
  // In delta mode this is an offset until the first step after the delay, which turns it into an
  // absolute value.
  float target;
  float start = 0;
};

struct TweenState {
  enum class Kind { Object, Value, Wait };
  Kind kind = Kind::Wait;
  TweenOptions options;
  std::weak_ptr<DisplayObject> target;
  // Identity for cancel(): compared as an address, never dereferenced, so it may outlive the
  // object.
  const DisplayObject* targetKey = nullptr;
  std::weak_ptr<void> owner;
  bool hasOwner = false;
  std::vector<Property> properties;
  float from = 0, to = 0;
  std::function<void(float)> apply;

  const FrameClock* clock = nullptr;
  double created = 0;
  bool paused = false;
  double pausedAt = 0;
  bool started = false;
  bool done = false;  // finished or cancelled
};

}  // namespace detail

using detail::TweenState;

void TweenHandle::cancel() {
  if (auto s = state_.lock()) s->done = true;
}

void TweenHandle::pause() {
  if (auto s = state_.lock(); s && !s->paused) {
    s->paused = true;
    s->pausedAt = s->clock->now;
  }
}

void TweenHandle::resume() {
  if (auto s = state_.lock(); s && s->paused) {
    s->paused = false;
    // Shifts the whole timeline by the length of the pause: created at 0, paused at 100 and
    // resumed at 400 gives created = 300, so progress goes on from 100 ms.
    s->created += s->clock->now - s->pausedAt;
  }
}

bool TweenHandle::isActive() const {
  auto s = state_.lock();
  return s && !s->done;
}

Tweens::~Tweens() = default;

TweenHandle Tweens::add(std::shared_ptr<TweenState> state) {
  state->clock = &clock_;
  state->created = clock_.now;
  TweenHandle handle(state);
  (updating_ ? added_ : active_).push_back(std::move(state));
  return handle;
}

TweenHandle Tweens::to(const std::shared_ptr<DisplayObject>& target, TweenOptions options) {
  auto s = std::make_shared<TweenState>();
  s->kind = TweenState::Kind::Object;
  s->target = target;
  s->targetKey = target.get();
  auto prop = [&](const std::optional<float>& v, float DisplayObject::*member) {
    if (v) s->properties.push_back({member, *v});
  };
  prop(options.x, &DisplayObject::x);
  prop(options.y, &DisplayObject::y);
  prop(options.xScale, &DisplayObject::xScale);
  prop(options.yScale, &DisplayObject::yScale);
  prop(options.rotation, &DisplayObject::rotation);
  prop(options.alpha, &DisplayObject::alpha);
  prop(options.maskX, &DisplayObject::maskX);
  prop(options.maskY, &DisplayObject::maskY);
  s->options = std::move(options);
  // Without an object this is a wait: nothing moves, but onComplete still fires after the delay
  // and time.
  if (!target) s->kind = TweenState::Kind::Wait;
  return add(std::move(s));
}

TweenHandle Tweens::wait(double ms, std::function<void()> onComplete) {
  auto s = std::make_shared<TweenState>();
  s->kind = TweenState::Kind::Wait;
  s->options.time = ms;
  s->options.onComplete = std::move(onComplete);
  return add(std::move(s));
}

TweenHandle Tweens::value(float from, float to, TweenOptions options, std::function<void(float)> apply,
                          std::weak_ptr<void> owner) {
  auto s = std::make_shared<TweenState>();
  s->kind = TweenState::Kind::Value;
  s->from = from;
  s->to = to;
  s->apply = std::move(apply);
  const std::weak_ptr<void> none;
  // Tells an omitted owner from one that is already gone. expired() is true for both, but only an
  // empty weak_ptr is equivalent to `none` in owner order, so a tween with a dead owner ends while
  // one without an owner runs.
  s->hasOwner = owner.owner_before(none) || none.owner_before(owner);
  s->owner = std::move(owner);
  s->options = std::move(options);
  return add(std::move(s));
}

void Tweens::cancel(const DisplayObject* target) {
  for (auto& s : active_) {
    if (s->targetKey == target) s->done = true;
  }
  for (auto& s : added_) {
    if (s->targetKey == target) s->done = true;
  }
}

void Tweens::cancelAll() {
  for (auto& s : active_) s->done = true;
  for (auto& s : added_) s->done = true;
}

void Tweens::pauseAll() {
  for (auto& s : active_) TweenHandle(s).pause();
}

void Tweens::resumeAll() {
  for (auto& s : active_) TweenHandle(s).resume();
}

int Tweens::activeCount() const {
  int n = 0;
  for (const auto& s : active_) n += !s->done;
  for (const auto& s : added_) n += !s->done;
  return n;
}

void Tweens::update() {
  const double now = clock_.now;
  updating_ = true;
  // A callback that throws does not stop the others; the first error is passed on at the end.
  std::exception_ptr failure;
  // Index loop: onComplete may add tweens (they go to added_) or cancel others.
  for (std::size_t i = 0; i < active_.size(); ++i) {
    auto s = active_[i];
    if (s->done) continue;

    // A tween whose target or owner is gone ends quietly, paused or not.
    std::shared_ptr<DisplayObject> target;
    if (s->kind == TweenState::Kind::Object) {
      target = s->target.lock();
      if (!target) {
        s->done = true;
        continue;
      }
    }
    if (s->kind == TweenState::Kind::Value && s->hasOwner && s->owner.expired()) {
      s->done = true;
      continue;
    }
    if (s->paused) continue;
    const double start = s->created + s->options.delay;
    if (now < start) continue;
    if (!s->started) {
      s->started = true;
      for (auto& p : s->properties) {
        p.start = (*target).*(p.member);
        if (s->options.delta) p.target += p.start;
      }
    }
    const double time = s->options.time;
    // A time of 0 or less finishes on this step, which also avoids a division by zero. With start
    // 100 and time 200, a clock of 150 gives 0.25; a late frame is capped at 1.
    const float progress = time <= 0 ? 1.f : float(std::min(1.0, (now - start) / time));
    // The last step skips the curve, so the value ends on its target whatever the curve returns at
    // 1.
    const float eased = progress >= 1 ? 1.f : s->options.ease(progress);
    if (target) {
      for (const auto& p : s->properties) (*target).*(p.member) = p.start + (p.target - p.start) * eased;
    } else if (s->apply) {
      s->apply(s->from + (s->to - s->from) * eased);
    }
    if (progress >= 1) {
      s->done = true;
      if (s->options.onComplete) {
        // Moved out so that what the callback captured is released as soon as it has run.
        auto done = std::move(s->options.onComplete);
        try {
          done();
        } catch (...) {
          if (!failure) failure = std::current_exception();
        }
      }
    }
  }
  updating_ = false;
  std::erase_if(active_, [](const auto& s) { return s->done; });
  for (auto& s : added_) active_.push_back(std::move(s));
  added_.clear();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace hv
