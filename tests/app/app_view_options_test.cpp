// The player's ways of seeing as the application hands them to a level: a settings file written
// before they existed plays the standard game; one that turns them on gets them in the level, on
// its pause button and booster bar.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/app_context.h"
#include "game/game_scene.h"
#include "game/hud.h"
#include "platform/log.h"
#include "support/temp_dir.h"
#include "ui/buttons.h"

namespace hv {
namespace {

// Writes a settings file, starts the application straight into level 5 and compares what the level
// shows and holds with the switches in the file. startLevel() writes the file before it builds the
// application, because the settings are read from the data folder. The scene it returns belongs to
// the application, so the reference holds only while app lives and the level is the current scene.
class AppViewOptionsTest : public ::testing::Test {
 protected:
  GameScene& startLevel(const nlohmann::json& settings) {
    test::writeText(docs.path() / "settings_data.json", settings.dump());
    app = std::make_unique<AppContext>(
        AppOptions{.headless = true,
                   .dataDir = docs.path(),
                   .level = 5,
                   .resourceDir = std::filesystem::path(HARVORA_BUILD_DIR) / "res",
                   .sound = false});
    app->start();
    for (int i = 0; i < 30; ++i) app->runtime().frame();
    auto* game = dynamic_cast<GameScene*>(app->runtime().scenes().current());
    EXPECT_NE(game, nullptr);
    return *game;
  }

  // Members are destroyed in reverse order: the application goes first, while the log capture and
  // the data folder still exist.
  test::TempDir docs;
  log::Capture logs;
  std::unique_ptr<AppContext> app;
};

TEST_F(AppViewOptionsTest, AnOldSettingsFilePlaysTheStandardGame) {
  // The file lacks the keys for reduced motion, large text, left-handed play and tap to chain;
  // each missing key must read as off.
  GameScene& game =
      startLevel({{"sounds", false}, {"music", true}, {"notifications", true}, {"hints", true}});
  EXPECT_FALSE(game.viewOptions.reducedMotion);
  EXPECT_FALSE(game.viewOptions.largeText);
  EXPECT_FALSE(game.viewOptions.leftHanded);
  EXPECT_FALSE(app->settings().tapToChain);
  // The pause button's side tells the hand: right of the middle in the standard game, left of it
  // for a left-handed player.
  EXPECT_GT(game.hud->pauseButton()->x, app->contentSize().width / 2);
}

TEST_F(AppViewOptionsTest, SwitchesTurnedOnInTheFileReachTheLevel) {
  GameScene& game = startLevel({{"sounds", false},
                                {"music", true},
                                {"notifications", true},
                                {"hints", true},
                                {"reducedMotion", true},
                                {"largeText", true},
                                {"leftHanded", true}});
  EXPECT_TRUE(game.viewOptions.reducedMotion);
  EXPECT_TRUE(game.viewOptions.largeText);
  EXPECT_TRUE(game.viewOptions.leftHanded);
  // The pieces have a flag of their own in their context, so it is checked apart from the scene's
  // options.
  EXPECT_TRUE(game.pieceContext.reducedMotion);
  EXPECT_LT(game.hud->pauseButton()->x, app->contentSize().width / 2);
  EXPECT_FLOAT_EQ(game.hud->scoreText()->fontSize(), Hud::kLabelSize * ViewOptions::kLargeTextScale);
}

}  // namespace
}  // namespace hv
