// The level-complete popup of a player who is not logged in, drawn through the real window code
// offscreen: the blue Connect sign hangs on its ropes under the window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "ingame/level_complete_popup.h"
#include "levels/level_catalogue.h"
#include "offscreen_fixture.h"
#include "online/account.h"
#include "platform/files.h"
#include "shell/social_hooks.h"
#include "support/temp_dir.h"
#include "ui/sprite_sheets.h"

namespace hv::testing {
namespace {

TEST(LevelCompleteConnectScreenshot, TheConnectSignHangsUnderTheWindowOnItsRopes) {
  Resources resources{std::filesystem::path(HARVORA_BUILD_DIR) / "res", std::string(gameSprites)};
  TtfFontMetrics metrics(resources);
  auto window = SdlWindow::open({.content = {640, 1136}, .offscreen = true});
  ASSERT_TRUE(window) << "the offscreen video driver did not start";
  SdlRenderer renderer(window->renderer(), Size{640, 1136}, resources);
  HeadlessRuntime rt(Size{640, 1136}, resources, metrics);
  rt.setRenderer(&renderer);
  rt.display().rect(&rt.stage(), 320, 568, 640, 1136)->fill = {0.55f, 0.8f, 0.45f, 1};

  hv::test::TempDir dir;
  Files files{{.documentsDir = dir.path() / "docs", .temporaryDir = dir.path() / "tmp"}};
  LevelCatalogue catalogue;
  LevelDefinition level;
  level.number = 1;
  level.Stars = {1000, 2000, 3000};
  catalogue.levels.push_back(level);
  RecordingAccount account;  // not logged in
  const SocialContext social{.ui = {rt, {}}, .account = account, .files = &files};
  auto popup =
      LevelCompletePopup::create({.ui = {rt, {}}, .catalogue = catalogue, .files = &files}, rt.stage(),
                                 {.Score = 2500, .Level = 1}, levelCompleteSocial(social));
  rt.advance(LevelCompletePopup::kSocialDelayMs + LevelCompletePopup::kConnectSlideMs + 600);
  Button* connect = popup->connectButton();
  ASSERT_NE(connect, nullptr);
  const auto pixels = renderer.readPixels();
  ASSERT_TRUE(pixels);
  if (const char* keep = std::getenv("HARVORA_SCREENSHOT_DIR"); keep && *keep)
    writePng(*pixels, std::filesystem::path(keep) / "LevelCompleteConnect.png");

  // The sign's blue face shows below the window's lower edge.
  const float windowBottom = popup->window().y + popup->windowHeight() / 2 * PopupWindow::kWindowScale;
  const Bounds sign = connect->contentBounds();
  ASSERT_GT(sign.yMax, windowBottom + 20);
  const Rgba face =
      at(*pixels, int((sign.xMin + sign.xMax) / 2) + 40, int((windowBottom + sign.yMax) / 2 + 4));
  EXPECT_GT(face.b, face.r + 30) << "r " << face.r << " g " << face.g << " b " << face.b;
  // Between the sign and the screen's bottom the dimmed field shows, with no ranking strip.
  const Rgba below = at(*pixels, 320, 1120);
  EXPECT_GT(below.g, below.r);
  EXPECT_EQ(popup->findByName("rankingPanel"), nullptr);
}

}  // namespace
}  // namespace hv::testing
