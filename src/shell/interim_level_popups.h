#pragma once
// Stands in for the popups of a level's end until they are built, so that a player in the window
// can keep playing: a won level leads on to the next one, a lost level is played again, and an
// offer of extra moves is declined. Each step waits a moment so the board's last state is seen.
#include "game/level_popups.h"
#include "platform/anim/timers.h"

namespace hv {

class SceneManager;

class InterimLevelPopups : public LevelPopups {
 public:
  static constexpr double kPauseMs = 2500;

  InterimLevelPopups(Timers& timers, SceneManager& scenes, int levelCount)
      : timers_(timers), scenes_(scenes), levelCount_(levelCount) {}
  ~InterimLevelPopups() override { pending_.cancel(); }

  void PauseMenuPopup(Group& root, PauseMenuParams params) override;
  void OutOfMovesPopup(Group& root, OutOfMovesParams params) override;
  void LevelFailedPopup(Group& root, LevelFailedParams params) override;
  void LevelCompletePopup(Group& root, LevelCompleteParams params) override;

 private:
  void openLevel(int level);
  Timers& timers_;
  SceneManager& scenes_;
  int levelCount_;
  TimerHandle pending_;
};

}  // namespace hv
