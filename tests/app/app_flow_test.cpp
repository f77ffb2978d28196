// The application's ways into a level, on the real scenes and popups, headless and silent: where a
// start, a finished level and a player without lives lead.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/app_context.h"
#include "app/no_lives_scene.h"
#include "game/game_scene.h"
#include "platform/log.h"
#include "player/score_table.h"
#include "support/temp_dir.h"

namespace hv {
namespace {

std::int64_t nowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

class AppFlowTest : public ::testing::Test {
 protected:
  test::TempDir docs;
  log::Capture logs;
  std::unique_ptr<AppContext> app;

  void writeScores(const nlohmann::json& scores) {
    test::writeText(docs.path() / "score_data.json", scores.dump());
  }
  void writeLives(int lives, std::int64_t lostSecondsAgo) {
    test::writeText(docs.path() / "player_data.json",
                    nlohmann::json{{"lives", lives}, {"lifeLostAt", nowSeconds() - lostSecondsAgo}}.dump());
  }
  void start(std::optional<int> level = {}) {
    app = std::make_unique<AppContext>(
        AppOptions{.headless = true,
                   .dataDir = docs.path(),
                   .level = level,
                   .resourceDir = std::filesystem::path(HARVORA_BUILD_DIR) / "res",
                   .sound = false});
    app->start();
    run(10);
    // Without a level asked for, the launch picture and the splash come first.
    for (int i = 0; !level && i < 600 && app->runtime().scenes().currentName() != "GameScene" &&
                    app->runtime().scenes().currentName() != "NoLivesScene";
         ++i)
      run(1);
  }
  void run(int frames) {
    for (int i = 0; i < frames; ++i) app->runtime().frame();
  }
  GameScene* game() { return dynamic_cast<GameScene*>(app->runtime().scenes().current()); }
  NoLivesScene* noLives() { return dynamic_cast<NoLivesScene*>(app->runtime().scenes().current()); }
  int levelShown() { return game() ? game()->levelNumber() : 0; }

  // Taps the middle of the named object inside the named popup, as a finger would.
  void tap(const std::string& popup, const std::string& name) {
    auto* group = dynamic_cast<Group*>(app->runtime().stage().findByName(popup));
    ASSERT_NE(group, nullptr) << popup;
    DisplayObject* object = group->findByName(name);
    ASSERT_NE(object, nullptr) << name;
    const Bounds b = object->contentBounds();
    for (TouchPhase phase : {TouchPhase::Began, TouchPhase::Ended}) {
      TouchEvent e;
      e.phase = phase;
      e.x = e.xStart = (b.xMin + b.xMax) / 2;
      e.y = e.yStart = (b.yMin + b.yMax) / 2;
      app->runtime().queueTouch(e);
      run(1);
    }
  }
};

TEST_F(AppFlowTest, AStartOpensTheLowestLevelNotWonYet) {
  struct Case {
    nlohmann::json scores;
    int level;  // 0: the catalogue's last level
  };
  std::vector<std::int64_t> allWon(200, 900);
  const std::vector<Case> cases{
      {nlohmann::json::array(), 1}, {{1200}, 2}, {{1200, 900}, 3}, {{1200, 0}, 2},
      {{1200, 0, 0, 700}, 2},       {allWon, 0},
  };
  for (const auto& c : cases) {
    writeScores(c.scores);
    start();
    EXPECT_EQ(levelShown(), c.level ? c.level : app->catalogue().count()) << c.scores.dump();
    app.reset();
  }
}

struct WayOut {
  const char* popup;   // "LevelCompletePopup" or "LevelFailedPopup"
  const char* button;  // the button pressed
  int level;           // the level that opens next
};

class WaysOut : public AppFlowTest, public ::testing::WithParamInterface<WayOut> {};

// Level 1 is won; level 2, the next to play, is finished one way or the other.
TEST_P(WaysOut, LeadToTheLevelTheButtonOffersOrTheNextToPlay) {
  const WayOut& c = GetParam();
  writeScores({800});
  start(2);
  ASSERT_EQ(levelShown(), 2);
  if (std::string(c.popup) == "LevelCompletePopup") {
    game()->state.levelScore = 2000;
    game()->completeLevel();
    EXPECT_EQ(ScoreTable::load(app->files())->scores(), (std::vector<std::int64_t>{800, 2000}));
  } else {
    game()->failLevel();
    EXPECT_EQ(app->player().lives(), 4);
  }
  run(90);  // the close button is there after a second
  tap(c.popup, c.button);
  run(10);
  EXPECT_EQ(levelShown(), c.level);
}

INSTANTIATE_TEST_SUITE_P(
    FinishedLevels, WaysOut,
    ::testing::Values(WayOut{"LevelCompletePopup", "menu_btn", 3}, WayOut{"LevelCompletePopup", "close", 3},
                      WayOut{"LevelCompletePopup", "next_btn", 3}, WayOut{"LevelCompletePopup", "restart", 2},
                      WayOut{"LevelFailedPopup", "menu_btn", 2}, WayOut{"LevelFailedPopup", "close", 2},
                      WayOut{"LevelFailedPopup", "restart", 2}),
    [](const auto& info) { return std::string(info.param.popup) + "_" + info.param.button; });

// A won level counts for the rate prompt, which is asked for where the map would open: from level
// 16 on, after enough starts.
TEST_F(AppFlowTest, TheRatePromptOpensWhereTheMapWouldOnceItsTimeHasCome) {
  struct Case {
    int level;
    bool asked;
  };
  for (const Case c : {Case{16, true}, Case{2, false}}) {
    writeScores(std::vector<std::int64_t>(std::size_t(c.level - 1), 800));
    test::writeText(docs.path() / "rate_data.json", R"({"currentLevel": 1, "sessionCount": 10})");
    start(c.level);
    ASSERT_EQ(levelShown(), c.level);
    game()->state.levelScore = 2000;
    game()->completeLevel();
    run(90);
    tap("LevelCompletePopup", "menu_btn");
    run(60);
    EXPECT_EQ(levelShown(), c.level + 1);
    EXPECT_EQ(app->runtime().stage().findByName("RatePopup") != nullptr, c.asked) << c.level;
    EXPECT_EQ(app->rate().currentLevel, c.level);
    app.reset();
  }
}

// The pause menu's settings button reaches the player's switches from inside a level, and a switch
// turned there is saved at once.
TEST_F(AppFlowTest, ThePauseMenusSettingsButtonOpensTheSwitchesThatSaveAtOnce) {
  start(4);  // a level without a tutorial: the pause button works once the board is filled
  run(240);  // the banner and the first fill
  ASSERT_TRUE(app->runtime().sendRequest(AppRequest::Back));
  run(60);
  tap("PauseMenuPopup", "settings");
  run(60);
  ASSERT_TRUE(app->settings().music);
  tap("SettingsPopup", "music_switch");
  run(10);
  EXPECT_FALSE(app->settings().music);
  EXPECT_EQ(nlohmann::json::parse(test::readText(docs.path() / "settings_data.json"))["music"], false);
}

TEST_F(AppFlowTest, WithoutALifeEveryWayIntoALevelTellsWhenTheNextLifeComes) {
  for (std::optional<int> level : {std::optional<int>{}, std::optional<int>{1}}) {
    writeLives(0, 100);
    start(level);
    ASSERT_NE(noLives(), nullptr) << "a level opened without a life";
    const std::string message = noLives()->popup().message();
    EXPECT_TRUE(message == "The next life comes in\n38:20" || message == "The next life comes in\n38:19")
        << message;
    EXPECT_TRUE(logs.contains("No lives left: level 1 waits for the next life"));
    EXPECT_FALSE(logs.contains("Missing image")) << "the map's picture stands behind the popup";
    app.reset();
  }

  // The last life lost: trying again leads to the wait, not into the level.
  writeLives(1, 0);
  start(1);
  ASSERT_EQ(levelShown(), 1);
  game()->failLevel();
  EXPECT_EQ(app->player().lives(), 0);
  run(90);
  tap("LevelFailedPopup", "restart");
  run(10);
  ASSERT_NE(noLives(), nullptr);
  EXPECT_EQ(app->player().lives(), 0);
}

TEST_F(AppFlowTest, PlayOpensTheLevelOnlyOnceALifeHasCome) {
  writeScores({800});
  writeLives(0, 100);
  start();
  ASSERT_NE(noLives(), nullptr);
  run(90);
  tap("NextLifePopup", "play");
  run(10);
  ASSERT_NE(noLives(), nullptr) << "played without a life";

  app->player().addLife();
  run(30);
  EXPECT_EQ(noLives()->popup().message(), "A life is back!");
  tap("NextLifePopup", "play");
  run(10);
  EXPECT_EQ(levelShown(), 2);
  EXPECT_EQ(app->player().lives(), 1);  // entering a level spends nothing
}

}  // namespace
}  // namespace hv
