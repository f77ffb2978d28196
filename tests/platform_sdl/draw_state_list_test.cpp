// The game's list of drawing states, warmed up under the launch picture: the picture looks the
// same in every frame of the warm-up, and the list names every state the levels and their popups
// draw, so none is left to be built in a level's frame.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app_context.h"
#include "app/draw_state_list.h"
#include "game/game_scene.h"
#include "platform/log.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/sdl/sdl_window.h"
#include "shell/launch_picture.h"
#include "support/temp_dir.h"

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

// What a level draws from its first frame to the level-complete popup.
std::vector<DrawState> statesOfLevel(int level) {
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
  app.start();
  for (int i = 0; i < 180; ++i) runtime.frame();
  if (auto* game = dynamic_cast<GameScene*>(runtime.scenes().current())) {
    game->state.levelScore = 9000;
    game->completeLevel();
  }
  for (int i = 0; i < 180; ++i) runtime.frame();
  EXPECT_NE(runtime.stage().findByName("LevelCompletePopup"), nullptr);
  runtime.setRenderer(nullptr);
  return renderer.drawStates();
}

TEST(GameDrawStates, TheListNamesEveryStateALevelAndItsPopupDraw) {
  const auto& list = gameDrawStates();
  for (int level : {7, 18}) {
    SCOPED_TRACE("level " + std::to_string(level));
    const auto drawn = statesOfLevel(level);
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
