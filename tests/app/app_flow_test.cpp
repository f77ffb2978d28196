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
#include "shell/level_select_scene.h"
#include "support/tap.h"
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
    for (int i = 0; !level && i < 600 &&
                    (app->runtime().scenes().currentName().empty() ||
                     app->runtime().scenes().currentName() == "SplashScreen");
         ++i)
      run(1);
    run(10);
  }
  void run(int frames) {
    for (int i = 0; i < frames; ++i) app->runtime().frame();
  }
  GameScene* game() { return dynamic_cast<GameScene*>(app->runtime().scenes().current()); }
  NoLivesScene* noLives() { return dynamic_cast<NoLivesScene*>(app->runtime().scenes().current()); }
  LevelSelectScene* map() { return dynamic_cast<LevelSelectScene*>(app->runtime().scenes().current()); }
  int levelShown() { return game() ? game()->levelNumber() : 0; }
  // The level of the play popup standing on the map, or 0.
  int playPopupShown() {
    auto* popup = app->runtime().stage().findByName("PlayGamePopup");
    auto* title = popup ? static_cast<Group*>(popup)->findByName("title") : nullptr;
    if (!title) return 0;
    return std::stoi(static_cast<Text*>(title)->text().substr(6));
  }

  // Taps the middle of the named object inside the named popup, as a finger would.
  void tap(const std::string& popup, const std::string& name) {
    auto* group = dynamic_cast<Group*>(app->runtime().stage().findByName(popup));
    ASSERT_NE(group, nullptr) << popup;
    DisplayObject* object = group->findByName(name);
    ASSERT_NE(object, nullptr) << name;
    test::tapMiddle(app->runtime(), *object);
  }
};

// Without a level asked for, a returning player's start leads through the splash to the map,
// centred on the highest area reached (a new player's goes to level 1: see the start-up tests).
TEST_F(AppFlowTest, AStartOpensTheMapAtTheHighestAreaReached) {
  struct Case {
    nlohmann::json scores;
    int area;
  };
  const std::vector<Case> cases{{{1200, 900}, 1}, {std::vector<std::int64_t>(13, 700), 2}};
  for (const auto& c : cases) {
    writeScores(c.scores);
    start();
    ASSERT_NE(map(), nullptr) << c.scores.dump();
    EXPECT_EQ(map()->map().y, centredOffset(c.area, app->contentSize().height)) << c.scores.dump();
    EXPECT_FALSE(map()->openArea());
    app.reset();
  }
}

struct WayOut {
  const char* popup;   // "LevelCompletePopup" or "LevelFailedPopup"
  const char* button;  // the button pressed
  int area;            // the area the map opens into (0: none)
  int playPopup;       // the level whose play popup opens (0: none)
};

class WaysOut : public AppFlowTest, public ::testing::WithParamInterface<WayOut> {};

// Level 1 is won; level 2, the next to play, is finished one way or the other: every way leads
// to the map, into the level's area, with the play popup of the level the button offers.
TEST_P(WaysOut, LeadToTheMapWithThePlayPopupTheButtonOffers) {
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
  run(60);  // the change of scene and the play popup's half second
  ASSERT_NE(map(), nullptr);
  EXPECT_EQ(map()->openArea().value_or(0), c.area);
  EXPECT_EQ(playPopupShown(), c.playPopup);
}

INSTANTIATE_TEST_SUITE_P(FinishedLevels, WaysOut,
                         ::testing::Values(WayOut{"LevelCompletePopup", "menu_btn", 1, 0},
                                           WayOut{"LevelCompletePopup", "close", 0, 0},
                                           WayOut{"LevelCompletePopup", "next_btn", 1, 3},
                                           WayOut{"LevelCompletePopup", "restart", 1, 2},
                                           WayOut{"LevelFailedPopup", "menu_btn", 1, 0},
                                           WayOut{"LevelFailedPopup", "close", 1, 0},
                                           WayOut{"LevelFailedPopup", "restart", 1, 2}),
                         [](const auto& info) {
                           return std::string(info.param.popup) + "_" + info.param.button;
                         });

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
    ASSERT_NE(map(), nullptr);
    EXPECT_EQ(app->runtime().stage().findByName("RatePopup") != nullptr, c.asked) << c.level;
    // The play popup waits for the prompt.
    EXPECT_EQ(playPopupShown(), 0);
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

TEST_F(AppFlowTest, WithoutALifeALevelAskedForTellsWhenTheNextLifeComes) {
  writeLives(0, 100);
  start(1);
  ASSERT_NE(noLives(), nullptr) << "a level opened without a life";
  const std::string message = noLives()->popup().message();
  EXPECT_TRUE(message == "The next life comes in\n38:20" || message == "The next life comes in\n38:19")
      << message;
  EXPECT_TRUE(logs.contains("No lives left: level 1 waits for the next life"));
  EXPECT_FALSE(logs.contains("Missing image")) << "the map's picture stands behind the popup";
}

// The last life lost: trying again leads to the map and the level's play popup, whose "Play!"
// tells when the next life comes instead of opening the level.
TEST_F(AppFlowTest, TheLastLifeLostLeavesPlayRefusedOnTheMap) {
  writeLives(1, 0);
  start(1);
  ASSERT_EQ(levelShown(), 1);
  game()->failLevel();
  EXPECT_EQ(app->player().lives(), 0);
  run(90);
  tap("LevelFailedPopup", "restart");
  run(120);
  ASSERT_NE(map(), nullptr);
  ASSERT_EQ(playPopupShown(), 1);
  tap("PlayGamePopup", "play");
  run(90);
  EXPECT_NE(map(), nullptr) << "a level opened without a life";
  EXPECT_EQ(playPopupShown(), 0);
  EXPECT_NE(app->runtime().stage().findByName("OutOfLivesPopup"), nullptr);
  EXPECT_EQ(app->player().lives(), 0);
}

// The whole loop as a player goes round it: the map, an area, a level's play popup, the level.
TEST_F(AppFlowTest, TheMapsPlayPopupOpensTheLevelWithTheLivesUntouched) {
  writeScores({800});
  start();
  ASSERT_NE(map(), nullptr);
  run(30);
  map()->openAreaNow(1, true);
  run(60);
  tap("levelGrid", "level_2");
  run(60);
  ASSERT_EQ(playPopupShown(), 2);
  tap("PlayGamePopup", "play");
  run(10);
  EXPECT_EQ(levelShown(), 2);
  EXPECT_EQ(app->player().lives(), 5);
}

// The map's bars lead to the store: "+" of the gems to BUY GEMS, of the lives to REFILL LIVES.
TEST_F(AppFlowTest, TheMapsBarsOpenTheStore) {
  writeScores({800});
  writeLives(3, 100);
  start();
  ASSERT_NE(map(), nullptr);
  run(30);
  tap("JewelBar", "add");
  run(60);
  EXPECT_NE(app->runtime().stage().findByName("PurchaseJewelsPopup"), nullptr);
  app->runtime().sendRequest(AppRequest::Back);
  run(60);
  tap("LifeBar", "add");
  run(60);
  EXPECT_NE(app->runtime().stage().findByName("PurchaseLivesPopup"), nullptr);
}

// Esc on the map closes the top popup; with none open (and no area) it asks whether to quit.
TEST_F(AppFlowTest, EscOnTheMapClosesThePopupThenAsksToQuit) {
  writeScores({800});
  start();
  ASSERT_NE(map(), nullptr);
  map()->openAreaNow(2, false);  // locked: its message
  run(90);
  ASSERT_NE(app->runtime().stage().findByName("AreaLockedPopup"), nullptr);
  EXPECT_TRUE(app->runtime().sendRequest(AppRequest::Back));
  run(60);
  EXPECT_EQ(app->runtime().stage().findByName("AreaLockedPopup"), nullptr);
  EXPECT_EQ(app->runtime().stage().findByName("alert"), nullptr);
  // Nothing open: the question, once however often Esc is pressed; "Quit" quits.
  EXPECT_TRUE(app->runtime().sendRequest(AppRequest::Back));
  EXPECT_TRUE(app->runtime().sendRequest(AppRequest::Back));
  run(5);
  EXPECT_FALSE(app->runtime().quitRequested());
  ASSERT_NE(app->runtime().stage().findByName("alert"), nullptr);
  EXPECT_EQ(dynamic_cast<DisplayAlerts&>(app->alerts()).pending(), 1u);
  tap("alert", "alert_button_0");
  EXPECT_TRUE(app->runtime().quitRequested());
}

TEST_F(AppFlowTest, PlayOpensTheLevelOnlyOnceALifeHasCome) {
  writeScores({800});
  writeLives(0, 100);
  start(2);
  ASSERT_NE(noLives(), nullptr);
  run(90);
  // "OUT OF LIVES" stands over the wait; the player closes it to wait for the life.
  tap("OutOfLivesPopup", "close");
  run(60);
  ASSERT_EQ(app->runtime().stage().findByName("OutOfLivesPopup"), nullptr);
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

TEST_F(AppFlowTest, WithoutLivesTheBarsStandAndOutOfLivesRefillsThemForSeventeenGems) {
  writeScores({800});
  test::writeText(docs.path() / "player_data.json",
                  nlohmann::json{{"lives", 0}, {"lifeLostAt", nowSeconds() - 100}, {"currency", 17}}.dump());
  start(2);  // asked for on the command line: the map's own play popup never leads here
  ASSERT_NE(noLives(), nullptr);
  Stage& stage = app->runtime().stage();
  EXPECT_NE(stage.findByName("LifeBar"), nullptr);
  EXPECT_NE(stage.findByName("JewelBar"), nullptr);
  ASSERT_NE(stage.findByName("OutOfLivesPopup"), nullptr);
  run(70);
  tap("OutOfLivesPopup", "refill");
  run(60);
  EXPECT_EQ(app->player().lives(), app->player().maxLives());
  EXPECT_EQ(app->player().currency(), 0);
  EXPECT_EQ(stage.findByName("OutOfLivesPopup"), nullptr);
  tap("NextLifePopup", "play");
  run(10);
  EXPECT_EQ(levelShown(), 2);
}

}  // namespace
}  // namespace hv
