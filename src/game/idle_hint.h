#pragma once
// The idle hint: at the start of a turn a possible chain is looked for (the board is rescued when
// it has none, and lost when even that fails); 7 s later its pieces pulse, then every 4 s. The
// timer pauses while a chain is drawn and goes when a move resolves.
#include "platform/anim/timers.h"

namespace hv {

class GameScene;

class IdleHint {
 public:
  static constexpr double kFirstHintMs = 7000;
  static constexpr double kRepeatMs = 4000;

  explicit IdleHint(GameScene& scene) : scene_(scene) {}

  void findHint();
  void pause() { timer_.pause(); }
  void resume() { timer_.resume(); }
  void cancel() { timer_ = TimerHandle{}; }
  bool isArmed() const { return timer_.isActive(); }

 private:
  void search();
  void fired();

  GameScene& scene_;
  ScopedTimer timer_;
};

}  // namespace hv
