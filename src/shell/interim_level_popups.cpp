#include "shell/interim_level_popups.h"

#include "platform/log.h"
#include "platform/scene/scene_manager.h"

namespace hv {

void InterimLevelPopups::openLevel(int level) {
  pending_.cancel();
  pending_ = timers_.after(kPauseMs, [this, level] {
    if (!scenes_.gotoScene("GameScene", SceneParams().set("Level", level))) {
      log::line("Could not open level {}", level);
    }
  });
}

void InterimLevelPopups::PauseMenuPopup(Group&, PauseMenuParams) {}

void InterimLevelPopups::OutOfMovesPopup(Group&, OutOfMovesParams params) {
  log::line("Out of moves on level {}: no extra moves on offer yet", params.Level);
  if (params.CancelFunction) params.CancelFunction();
}

void InterimLevelPopups::LevelFailedPopup(Group&, LevelFailedParams params) {
  log::line("Level {} failed with {} points: playing it again", params.Level, params.Score);
  pending_.cancel();
  pending_ =
      timers_.after(kPauseMs, [this, level = params.Level, cleanup = std::move(params.CleanupFunction)] {
        // The scene is torn down before it is left.
        if (cleanup) cleanup();
        if (!scenes_.gotoScene("GameScene", SceneParams().set("Level", level))) {
          log::line("Could not open level {}", level);
        }
      });
}

void InterimLevelPopups::LevelCompletePopup(Group&, LevelCompleteParams params) {
  const int next = params.Level < levelCount_ ? params.Level + 1 : 1;
  log::line("Level {} complete with {} points: on to level {}", params.Level, params.Score, next);
  openLevel(next);
}

}  // namespace hv
