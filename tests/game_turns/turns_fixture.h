#pragma once
// A game scene with the real turn flow in the headless runtime, with a player record and a score
// table in a temporary folder, recorded sounds, music, account updates and notifications, and
// (optionally) recorded popups. Boards are fixed row by row through tutorialTypes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "autoplay/autoplay_strategy.h"
#include "game/game_scene.h"
#include "game/level_popups.h"
#include "game/register_game_scene.h"
#include "platform/device_clock.h"
#include "platform/files.h"
#include "platform/headless_runtime.h"
#include "platform/log.h"
#include "player/player_module.h"
#include "player/score_table.h"
#include "support/temp_dir.h"

namespace hv::test {

// Keeps what each popup was opened with.
class RecordedPopups : public LevelPopups {
 public:
  void PauseMenuPopup(Group&, PauseMenuParams p) override { pause.push_back(std::move(p)); }
  void LoseLifePopup(Group&, LoseLifeParams p) override { loseLife.push_back(std::move(p)); }
  void OutOfMovesPopup(Group&, OutOfMovesParams p) override { outOfMoves.push_back(std::move(p)); }
  void LevelFailedPopup(Group&, LevelFailedParams p) override { failed.push_back(std::move(p)); }
  void LevelCompletePopup(Group&, LevelCompleteParams p) override { complete.push_back(p); }
  std::vector<PauseMenuParams> pause;
  std::vector<LoseLifeParams> loseLife;
  std::vector<OutOfMovesParams> outOfMoves;
  std::vector<LevelFailedParams> failed;
  std::vector<LevelCompleteParams> complete;
};

// A score level of five kinds whose row 1 is fixed; the rest of the board is drawn from the seed.
inline LevelDefinition scoreLevel(int number, int moves, int amount) {
  LevelDefinition level;
  level.number = number;
  level.Objective = "Score points!";
  level.Stars = {amount, amount * 2, amount * 3};
  level.Moves = moves;
  level.GameInfo.type = ObjectiveType::Score;
  level.GameInfo.amount = amount;
  level.seed = 7;
  return level;
}

inline void fixRow(LevelDefinition& level, int row, const std::string& kinds) {
  for (int c = 1; c <= int(kinds.size()); ++c)
    level.tutorialTypes.push_back({row, c, kinds[std::size_t(c - 1)] - '0', false});
}

class TurnsTest : public ::testing::Test {
 protected:
  static constexpr std::int64_t kStart = 1'700'000'000;
  static constexpr double kSettleMs = 5000;  // a clearing of a few pieces and its settle are over

  TempDir folder{"turns"};
  Files files{{.resourceDir = {}, .documentsDir = folder.path(), .temporaryDir = folder.path() / "tmp"}};
  ManualDeviceClock clock{kStart};
  PlayerModule player{files, clock};
  HeadlessRuntime rt;
  log::Capture logs;
  LevelCatalogue catalogue;
  Random random{1};
  std::vector<std::string> sounds;
  std::vector<std::string> music;
  std::vector<nlohmann::json> accountUpdates;
  std::vector<std::pair<std::string, std::int64_t>> notificationsAdded;
  std::vector<std::string> notificationsCancelled;
  std::optional<RecordedPopups> popups;
  GameContext context{
      .runtime = rt,
      .catalogue = catalogue,
      .random = random,
      .playSound = [this](std::string_view id, float) { sounds.emplace_back(id); },
      .hintsOn = [] { return false; },
      .nowSeconds = [this] { return clock.now(); },
      .isUsingLife = {},
      .makeEmitter = {},
      .player = &player,
      .files = &files,
      .popups = nullptr,
      .setMusicTrack = [this](std::string_view track) { music.emplace_back(track); },
      .updateUser = [this](const nlohmann::json& fields) { accountUpdates.push_back(fields); },
      .completedLevel = {}};

  void SetUp() override {
    player.notifications.cancelType = [this](std::string_view type) {
      notificationsCancelled.emplace_back(type);
    };
    player.notifications.add = [this](std::string_view type, std::int64_t seconds) {
      notificationsAdded.emplace_back(std::string(type), seconds);
    };
  }
  void TearDown() override { rt.scenes().clear(); }

  void usePopups() {
    popups.emplace();
    context.popups = &*popups;
  }

  // Opens the level through the scene manager and runs until the first turn starts.
  GameScene& open(LevelDefinition level) {
    catalogue.levels.clear();
    for (int i = 1; i < level.number; ++i) catalogue.levels.push_back(scoreLevel(i, 20, 1000));
    catalogue.levels.push_back(std::move(level));
    registerGameScene(rt.scenes(), context);
    EXPECT_TRUE(rt.scenes().gotoScene("GameScene", SceneParams().set("Level", catalogue.count())));
    untilPlaying();
    return scene();
  }
  GameScene& scene() { return *static_cast<GameScene*>(rt.scenes().current()); }
  GameState& state() { return scene().state; }

  // Runs frames until the player may draw or the level has ended.
  void untilPlaying(int frameLimit = 2000) {
    for (int i = 0; i < frameLimit; ++i) {
      if (!rt.scenes().current()) {  // the scene change happens at the next frame
        rt.advanceFrames(1);
        continue;
      }
      if (state().levelEnd != LevelEnd::None) return;
      if (state().sceneState == SceneState::Playing && state().chain.empty()) return;
      rt.advanceFrames(1);
    }
    FAIL() << "the turn did not start; state " << sceneStateName(state().sceneState);
  }
  void drag(const std::vector<CellPosition>& cells) {
    std::vector<Point> points;
    for (auto [r, c] : cells) points.push_back(scene().cellCentre(r, c));
    rt.drag(points);
  }
  // The longest chain on the board, drawn and released; then the board settles and, unless the
  // move leads to a popup that waits for an answer, the next turn starts.
  void playMove(bool nextTurn = true) {
    ASSERT_EQ(state().sceneState, SceneState::Playing);
    const ChainChoice choice = AutoplayStrategy().choose(scene().board, state().objective);
    ASSERT_GE(choice.cells.size(), 3u);
    drag(choice.cells);
    if (nextTurn)
      untilPlaying();
    else
      rt.advance(kSettleMs);
  }
  int soundCount(const std::string& id) const { return int(std::count(sounds.begin(), sounds.end(), id)); }
  bool logged(const std::string& fragment) const { return logs.contains(fragment); }
  DisplayObject* banner() { return rt.find("5_moves_left"); }
};

}  // namespace hv::test
