// The level end in a run that draws: the still of the final board is taken as the frame is drawn,
// and the board gives way to it and to the level-complete popup only once that frame is shown.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/app_context.h"
#include "game/game_scene.h"
#include "platform/log.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/sdl/sdl_window.h"
#include "support/temp_dir.h"

namespace hv {
namespace {

TEST(LevelEndStill, TheBoardGivesWayToItsStillAndThePopupAfterTheFrameIsDrawn) {
  test::TempDir docs;
  log::Capture logs;
  AppContext app(AppOptions{.headless = true,
                            .dataDir = docs.path(),
                            .level = 4,
                            .resourceDir = std::filesystem::path(HARVORA_BUILD_DIR) / "res",
                            .sound = false});
  auto window = SdlWindow::open({.content = app.contentSize(), .offscreen = true});
  ASSERT_TRUE(window) << "the offscreen video driver did not start";
  SdlRenderer renderer(window->renderer(), app.contentSize(), app.resources());
  Runtime& runtime = app.runtime();
  runtime.setRenderer(&renderer);
  app.start();
  for (int i = 0; i < 240; ++i) runtime.frame();
  auto* game = dynamic_cast<GameScene*>(runtime.scenes().current());
  ASSERT_NE(game, nullptr);
  Stage& stage = runtime.stage();

  game->state.levelScore = 9000;
  game->completeLevel();
  EXPECT_EQ(stage.findByName("finalBoard"), nullptr) << "the still is not taken in the update";
  EXPECT_EQ(stage.findByName("LevelCompletePopup"), nullptr);
  EXPECT_FALSE(game->isTornDown());

  runtime.draw();
  EXPECT_TRUE(game->isTornDown());
  auto* still = dynamic_cast<Image*>(stage.findByName("finalBoard"));
  ASSERT_NE(still, nullptr);
  EXPECT_NE(stage.findByName("LevelCompletePopup"), nullptr);
  // The still holds the board as it was drawn: not one flat colour.
  const auto& pixels = still->source().pixels;
  ASSERT_TRUE(pixels);
  const auto read = renderer.readCapture(*pixels);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->width, int(app.contentSize().width));
  bool varied = false;
  for (std::size_t i = 4; i < read->rgba.size() && !varied; i += 4 * 97)
    varied = read->rgba[i] != read->rgba[0];
  EXPECT_TRUE(varied);
  runtime.setRenderer(nullptr);
}

}  // namespace
}  // namespace hv
