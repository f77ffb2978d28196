// The game's list of drawing states, warmed up under the launch picture: the picture looks the
// same in every frame of the warm-up, and the list names every state the levels, the map and their
// popups draw, so none is left to be built the first time one shows.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/app_context.h"
#include "app/draw_state_list.h"
#include "game/game_scene.h"
#include "platform/log.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/sdl/sdl_window.h"
#include "player/score_table.h"
#include "shell/launch_picture.h"
#include "shell/level_select_scene.h"
#include "support/temp_dir.h"
#include "ui/buttons.h"

namespace hv {
namespace {

std::filesystem::path resourceDir() {
  return std::filesystem::path(HARVORA_BUILD_DIR) / "res";
}

std::vector<Uint32> windowPixels(SDL_Renderer* r) {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(r, &w, &h);
  std::vector<Uint32> pixels(std::size_t(w) * std::size_t(h));
  EXPECT_EQ(SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(), w * 4), 0)
      << SDL_GetError();
  return pixels;
}

TEST(GameDrawStates, TheLaunchPictureLooksTheSameInEveryFrameOfTheWarmUp) {
  log::Capture logs;
  test::TempDir docs;
  AppContext app(
      AppOptions{.headless = true, .dataDir = docs.path(), .resourceDir = resourceDir(), .sound = false});
  const Size content = app.contentSize();
  auto window = SdlWindow::open({.content = content, .offscreen = true});
  ASSERT_TRUE(window) << "the offscreen video driver did not start";
  SdlRenderer renderer(window->renderer(), content, app.resources());
  Stage stage(content);
  placeLaunchPicture(stage, app.resources(), content, launchPictureFor(app.device()).picture);
  const auto frame = [&] {
    renderer.draw(stage);
    auto pixels = windowPixels(window->renderer());
    renderer.present();
    return pixels;
  };
  frame();
  const auto before = frame();
  renderer.warmUp(gameDrawStates());
  int frames = 0;
  while (renderer.warmingUp() && frames < 1000) {
    ++frames;
    ASSERT_TRUE(frame() == before) << "frame " << frames << " of the warm-up";
  }
  EXPECT_GT(renderer.warmedUpCount(), 0);
  EXPECT_FALSE(renderer.warmingUp());
  EXPECT_TRUE(frame() == before);
}

// What the game draws in `play`, on level `level` or (none) on the map of a player with thirty
// levels won. `play` runs the scene on screen; it is given one more frame after each call to
// `frames`.
using Play = std::function<void(AppContext&, const std::function<void(int)>& frames)>;
std::vector<DrawState> statesOf(std::optional<int> level, const Play& play) {
  log::Capture logs;
  test::TempDir docs;
  AppContext app(AppOptions{.headless = true,
                            .dataDir = docs.path(),
                            .level = level,
                            .resourceDir = resourceDir(),
                            .sound = false,
                            .levelSeed = 1});
  auto window = SdlWindow::open({.content = app.contentSize(), .offscreen = true});
  if (!window) return {};
  SdlRenderer renderer(window->renderer(), app.contentSize(), app.resources());
  Runtime& runtime = app.runtime();
  runtime.setRenderer(&renderer);
  if (!level) ScoreTable(std::vector<std::int64_t>(30, 4000)).save(app.files());
  app.start();
  play(app, [&](int n) {
    for (int i = 0; i < n; ++i) runtime.frame();
  });
  runtime.setRenderer(nullptr);
  return renderer.drawStates();
}

GameScene* levelOn(AppContext& app) {
  return dynamic_cast<GameScene*>(app.runtime().scenes().current());
}

LevelSelectScene* mapOn(AppContext& app) {
  return dynamic_cast<LevelSelectScene*>(app.runtime().scenes().current());
}

// Presses the named button of the scene on screen, as a tap would.
void press(AppContext& app, std::string_view name) {
  auto* button = dynamic_cast<Button*>(app.runtime().stage().findByName(name));
  ASSERT_NE(button, nullptr) << name;
  ASSERT_TRUE(button->onRelease) << name;
  button->onRelease(*button);
}

TEST(GameDrawStates, TheListNamesEveryStateTheLevelsTheMapAndTheirPopupsDraw) {
  struct Case {
    std::string name;
    std::optional<int> level;
    Play play;
  };
  const Play toLevelComplete = [](AppContext& app, const auto& frames) {
    frames(180);
    ASSERT_NE(levelOn(app), nullptr);
    levelOn(app)->state.levelScore = 9000;
    levelOn(app)->completeLevel();
    frames(180);
    EXPECT_NE(app.runtime().stage().findByName("LevelCompletePopup"), nullptr);
  };
  const Case cases[] = {
      {"level 7 to its level-complete popup", 7, toLevelComplete},
      {"level 18 to its level-complete popup", 18, toLevelComplete},
      {"level 7 paused", 7,
       [](AppContext& app, const auto& frames) {
         frames(180);
         ASSERT_NE(levelOn(app), nullptr);
         levelOn(app)->openPauseMenu();
         frames(120);
         EXPECT_NE(app.runtime().stage().findByName("PauseMenuPopup"), nullptr);
       }},
      {"level 18 with boosters out", 18,
       [](AppContext& app, const auto& frames) {
         frames(180);
         ASSERT_NE(levelOn(app), nullptr);
         levelOn(app)->useBooster("Extra Moves");
         frames(90);
         for (int i = 0; i < 600 && levelOn(app)->state.sceneState != SceneState::Playing; ++i) frames(1);
         levelOn(app)->useBooster("Bomb");
         EXPECT_EQ(levelOn(app)->state.sceneState, SceneState::Booster);
         frames(90);
       }},
      {"level 7 out of moves, then failed", 7,
       [](AppContext& app, const auto& frames) {
         frames(180);
         ASSERT_NE(levelOn(app), nullptr);
         levelOn(app)->outOfMoves();
         frames(120);
         EXPECT_NE(app.runtime().stage().findByName("OutOfMovesPopup"), nullptr);
         levelOn(app)->failLevel();
         frames(180);
         EXPECT_NE(app.runtime().stage().findByName("LevelFailedPopup"), nullptr);
       }},
      {"the map, an area open, its play popup, the settings and the offers", std::nullopt,
       [](AppContext& app, const auto& frames) {
         for (int i = 0; i < 2000 && !mapOn(app); ++i) frames(1);
         ASSERT_NE(mapOn(app), nullptr);
         frames(60);
         mapOn(app)->openAreaNow(1, true);
         frames(120);
         mapOn(app)->openPlayPopup(7);
         frames(120);
         EXPECT_NE(app.runtime().stage().findByName("PlayGamePopup"), nullptr);
         mapOn(app)->closeArea();
         frames(60);
         press(app, "settings_btn");
         frames(120);
         EXPECT_NE(app.runtime().stage().findByName("SettingsPopup"), nullptr);
         mapOn(app)->offersButton().onRelease(mapOn(app)->offersButton());
         frames(120);
         EXPECT_NE(app.runtime().stage().findByName("OfferPopup"), nullptr);
       }},
  };
  const auto& list = gameDrawStates();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto drawn = statesOf(c.level, c.play);
    EXPECT_GT(drawn.size(), 5u);
    for (const DrawState& state : drawn) {
      EXPECT_TRUE(std::find(list.begin(), list.end(), state) != list.end())
          << describe(state) << " is missing from gameDrawStates(): add " << initializerOf(state)
          << " (or record the list again with HARVORA_DRAW_STATES, see src/app/draw_state_list.h)";
    }
  }
}

}  // namespace
}  // namespace hv
