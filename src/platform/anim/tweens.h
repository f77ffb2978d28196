#pragma once
// Property tweens of display objects, free value tweens and empty tweens used as waits.
//
//   tweens.to(piece, {.time = 150, .ease = ease::outBack, .xScale = 0.65f, .onComplete = done});
//
// A tween holds its target weakly: when the target is gone it ends quietly. cancel() never fires
// onComplete; a tween that runs to its end fires it exactly once. Start values are read when the
// delay is over, so tweens can be queued one after another on the same property.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/anim/easing.h"
#include "platform/anim/frame_clock.h"
#include "platform/scoped.h"

namespace hv {

class DisplayObject;

struct TweenOptions {
  double time = 500;
  double delay = 0;
  ease::Curve ease = ease::linear;
  std::optional<float> x, y, xScale, yScale, rotation, alpha, maskX, maskY;
  // When set, the property values above are offsets from the start values.
  bool delta = false;
  std::function<void()> onComplete;
};

namespace detail {
struct TweenState;
}

class TweenHandle {
 public:
  TweenHandle() = default;
  explicit TweenHandle(std::weak_ptr<detail::TweenState> s) : state_(std::move(s)) {}
  void cancel();
  void pause();
  void resume();
  bool isActive() const;

 private:
  std::weak_ptr<detail::TweenState> state_;
};

// Cancels the tween when it goes out of scope.
using ScopedTween = Scoped<TweenHandle>;

class Tweens {
 public:
  explicit Tweens(const FrameClock& clock) : clock_(clock) {}
  ~Tweens();
  Tweens(const Tweens&) = delete;
  Tweens& operator=(const Tweens&) = delete;

  TweenHandle to(const std::shared_ptr<DisplayObject>& target, TweenOptions options);
  // Waits `ms`, then runs `onComplete` (an empty tween).
  TweenHandle wait(double ms, std::function<void()> onComplete);
  // Moves a free value from `from` to `to`, handing each step to `apply`. With an owner, the tween
  // ends quietly when the owner is gone.
  TweenHandle value(float from, float to, TweenOptions options, std::function<void(float)> apply,
                    std::weak_ptr<void> owner = {});

  // Cancels every tween of `target` (no onComplete).
  void cancel(const DisplayObject* target);
  void cancelAll();
  void pauseAll();
  void resumeAll();

  // Steps every tween to the clock's time; completions fire in the order the tweens were made.
  void update();
  int activeCount() const;

 private:
  TweenHandle add(std::shared_ptr<detail::TweenState> state);
  const FrameClock& clock_;
  std::vector<std::shared_ptr<detail::TweenState>> active_;
  std::vector<std::shared_ptr<detail::TweenState>> added_;
  bool updating_ = false;
};

}  // namespace hv
