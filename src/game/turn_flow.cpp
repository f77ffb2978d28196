// The turn flow: the start of play and of each turn, the objective counter, running out of moves,
// and the two ends of a level (failed, completed) with the life, the best score and the popups.
#include "game/turn_flow.h"

#include <algorithm>
#include <optional>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "game/chain_input.h"
#include "game/game_scene.h"
#include "game/gravity.h"
#include "game/hud.h"
#include "game/idle_hint.h"
#include "game/keyboard_play.h"
#include "game/level_popups.h"
#include "platform/log.h"
#include "player/level_progress.h"
#include "player/player_module.h"
#include "player/score_table.h"
#include "ui/popup_window.h"

namespace hv {
namespace {

constexpr double kBannerPopMs = 500;
constexpr double kBannerHoldMs = 1000;
constexpr double kBannerFadeMs = 250;
constexpr float kBannerScale = 0.8f;

// Stores `score` as the level's best when it beats it, and tells the online account. A level
// played as practice stores nothing. Returns the best before (0 for none), or nothing when the
// table was left alone (no files, or practice). `inBackground`: for a save that a later one follows,
// written off the frame thread (a frame that waits for the disk is a hitch).
std::optional<std::int64_t> storeBestScore(GameContext& context, int level, int score,
                                           bool inBackground = false) {
  if (!context.files) return std::nullopt;
  ScoreTable table = ScoreTable::load(*context.files).value_or(ScoreTable{});
  if (isPractice(table, level)) return std::nullopt;
  const std::int64_t best = table.bestScore(level).value_or(0);
  if (table.recordScore(level, score)) {
    if (inBackground) {
      table.saveInBackground(*context.files);
    } else {
      table.save(*context.files);
    }
    if (context.updateUser) {
      nlohmann::json fields{{"scores", table.toJson()}};
      if (context.player) fields["currency"] = context.player->currency();
      context.updateUser(fields);
    }
  }
  return best;
}

}  // namespace

bool objectiveReached(const Objective& objective) {
  return objective.count >= objective.amount;
}

std::string objectiveProgressText(const Objective& objective) {
  if (objective.type == ObjectiveType::Score) return {};
  return fmt::format("{}/{}", objective.count, objective.amount);
}

float objectiveProgress(const Objective& objective) {
  if (objective.amount <= 0) return 1;
  return std::clamp(float(objective.count) / float(objective.amount), 0.f, 1.f);
}

int starsForScore(const std::array<int, 3>& thresholds, std::int64_t score) {
  return int(std::count_if(thresholds.begin(), thresholds.end(), [score](int t) { return score >= t; }));
}

void GameScene::startPlay() {
  greyPauseButton(false);
  state.sceneState = SceneState::Waiting;
  boosterBarEnableAll();
  state.introMode = false;
  layers.joining->toBack();
  layers.bonus->toBack();
  layers.special->toBack();
  board.forEachCell([](BoardCell& cell) {
    if (cell.object) cell.object->isSelectable = true;
  });
  state.webMaySpread = false;
  gravity->settleBoard();
  layers.joining->toFront();
}

void GameScene::startTurn() {
  state.webMaySpread = true;
  if (state.movesLeft > 0) {
    state.sceneState = SceneState::Playing;
    if (state.movesLeft == kMovesBannerAt) {
      sound("moves");
      auto banner = display.image(&view(), "5_moves_left");
      banner->name = "5_moves_left";
      banner->x = screenCentre().x;
      banner->y = screenCentre().y;
      banner->xScale = banner->yScale = 0.01f;
      auto& tweens = runtime.tweens();
      tweens.to(banner, {.time = kBannerPopMs,
                         .ease = viewOptions.bounce(ease::outJelly),
                         .xScale = kBannerScale,
                         .yScale = kBannerScale});
      std::weak_ptr<DisplayObject> weak = banner;
      tweens.to(banner, {.time = kBannerFadeMs, .delay = kBannerHoldMs, .alpha = 0.f, .onComplete = [weak] {
                           if (auto b = weak.lock()) b->removeSelf();
                         }});
    }
    hints->findHint();
    boosterBarEnableAll();
  } else {
    outOfMoves();
  }
}

void GameScene::addToObjective(int n) {
  state.objective.count += n;
  refreshObjective();
}

void GameScene::refreshObjective() {
  showObjectiveProgress();
  const bool busy = state.sceneState == SceneState::Waiting || state.sceneState == SceneState::Booster;
  if (!busy || !objectiveReached(state.objective) || state.levelEnd != LevelEnd::None) return;
  // The clearing in progress completes; its settle dispatches to the finale.
  sound("won");
  if (context.setMusicTrack) context.setMusicTrack("none");
  state.sceneState = SceneState::Won;
  boosterBarDisableAll();
  keepWin();
}

void GameScene::keepWin() {
  // The win is kept the moment it is certain, so a game that ends during the finale loses nothing:
  // the life at stake stays with the player and the score so far is the best if it beats it.
  if (state.winKept) return;
  state.winKept = true;
  state.lifeInUse = false;
  if (context.isUsingLife) context.isUsingLife(false);
  if (context.player) context.player->isUsingLife(false);
  // completeLevel stores the score again, at the finale's end; a game closed before then waits
  // for this save as it exits.
  state.bestBeforeWin = storeBestScore(context, levelNumber(), state.levelScore, true);
  // The first win of a drop level brings a gem.
  if (state.objective.type == ObjectiveType::Drop && state.bestBeforeWin == 0 && context.player) {
    context.player->addCurrency(1);
    if (context.updateUser) context.updateUser({{"currency", context.player->currency()}});
  }
}

void GameScene::putLifeAtStake() {
  // A move that wins the level stakes nothing: the win has freed the life already.
  if (state.lifeInUse || state.winKept) return;
  state.lifeInUse = true;
  if (context.isUsingLife) context.isUsingLife(true);
  if (context.player) context.player->isUsingLife(true);
}

void GameScene::openPauseMenu() {
  PauseMenuParams params{levelNumber(), [this] { teardown(); }, state.lifeInUse};
  if (context.popups) {
    context.popups->PauseMenuPopup(view(), std::move(params));
    return;
  }
  log::line("Opening PauseMenuPopup (Level {}, showWarning {})", params.Level, params.showWarning);
}

bool GameScene::onAppRequest(AppRequest request) {
  const auto showing = [this](std::string_view popup) { return view().findByName(popup) != nullptr; };
  if (KeyboardPlay::isKey(request)) return keys && keys->onKey(request);
  // The back key drops a chain (or a booster being aimed) before it pauses.
  if (request == AppRequest::Back && keys && keys->onBack()) return true;
  if (request == AppRequest::Back) {
    // As a press of the pause button: only while it can be pressed and no popup covers it.
    const Button* pause = hud->pauseButton();
    const bool covered =
        std::any_of(view().children().begin(), view().children().end(),
                    [](const auto& child) { return dynamic_cast<PopupWindow*>(child.get()); });
    if (pause && pause->isEnabled() && !covered) openPauseMenu();
    return true;
  }
  // The wheel and the scrolling keys move nothing in a level.
  if (request != AppRequest::Close) return false;
  if (!state.lifeInUse || showing("LoseLifePopup")) return false;
  if (!context.popups) {
    log::line("Opening LoseLifePopup (Level {}) before closing", levelNumber());
    return false;
  }
  if (!state.chain.empty()) input->cancelChain();
  sound("moves");
  context.popups->LoseLifePopup(
      view(), {.Level = levelNumber(), .CleanupFunction = [this] { teardown(); }, .quitOnExit = true});
  return true;
}

void GameScene::outOfMoves() {
  sound("moves");
  greyPauseButton(true);
  OutOfMovesParams params{levelNumber(), nullptr, [this] { failLevel(); }};
  params.PurchaseFunction = [this] {
    state.movesLeft = kExtraMoves;
    showMovesLeft();
    state.sceneState = SceneState::Playing;
    greyPauseButton(false);
    // The board was not searched at this turn's start: a dead one is rescued (or lost) now.
    hints->findHint();
    boosterBarEnableAll();
  };
  if (context.popups) {
    context.popups->OutOfMovesPopup(view(), std::move(params));
    return;
  }
  // Without the popup nobody can buy moves: the offer is declined.
  log::line("Opening OutOfMovesPopup (Level {})", params.Level);
  params.CancelFunction();
}

void GameScene::failLevel() {
  if (state.levelEnd != LevelEnd::None) return;
  state.levelEnd = LevelEnd::Failed;
  // No chain may start behind the popup.
  state.sceneState = SceneState::Waiting;
  hints->cancel();
  state.lifeInUse = false;
  if (context.isUsingLife) context.isUsingLife(false);
  if (PlayerModule* player = context.player) {
    player->isUsingLife(false);
    player->removeLife();
    if (player->lives() < player->maxLives()) player->renewLivesNotification();
  }
  LevelFailedParams params{levelNumber(), state.levelScore, [this] { teardown(); }};
  sound("failed");
  if (context.popups) {
    context.popups->LevelFailedPopup(view(), std::move(params));
    return;
  }
  log::line("Opening LevelFailedPopup (Score {}, Level {})", params.Score, params.Level);
}

void GameScene::completeLevel() {
  if (state.levelEnd != LevelEnd::None) return;
  state.levelEnd = LevelEnd::Completed;
  if (context.completedLevel) context.completedLevel(levelNumber());
  // Frees the life at stake, once: a win already kept has freed it (and saved the player record),
  // and no life is staked after it.
  keepWin();
  // The popup compares the score with the best before this game, which the win has stored over.
  LevelCompleteParams params{state.levelScore, levelNumber(), state.bestBeforeWin};
  // The finale's points go on top of the score stored at the win.
  storeBestScore(context, levelNumber(), state.levelScore);
  if (isTornDown()) {
    openLevelComplete(params);
    return;
  }
  // The final board stays visible behind the popup as a still, taken while the frame is drawn;
  // the board is torn down and the popup opens once it is shown.
  display.captureWhenDrawn(viewPtr(), [this, params](std::shared_ptr<Image> still) {
    if (!isTornDown()) {
      still->name = "finalBoard";
      still->x = screenCentre().x;
      still->y = screenCentre().y;
      teardown();
      view().insert(still);
    }
    openLevelComplete(params);
  });
}

void GameScene::openLevelComplete(const LevelCompleteParams& params) {
  if (context.popups)
    context.popups->LevelCompletePopup(view(), params);
  else
    log::line("Opening LevelCompletePopup (Score {}, Level {})", params.Score, params.Level);
}

}  // namespace hv
