// Popups drawn through the real window code offscreen with large text and without: the larger
// labels are drawn larger (more of the paper carries ink) and stay on their window.
// HARVORA_SCREENSHOT_DIR keeps the pictures for a look.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "ingame/pause_menu_popup.h"
#include "levels/level_catalogue.h"
#include "offscreen_fixture.h"
#include "platform/files.h"
#include "player/settings.h"
#include "shell/play_options_popup.h"
#include "shell/settings_popup.h"
#include "support/temp_dir.h"
#include "ui/sprite_sheets.h"

namespace hv::testing {
namespace {

class LargeTextScreenshot : public ::testing::Test {
 protected:
  void SetUp() override {
    metrics_ = std::make_unique<TtfFontMetrics>(resources_);
    window_ = SdlWindow::open({.content = {640, 1136}, .offscreen = true});
    ASSERT_TRUE(window_) << "the offscreen video driver did not start";
    renderer_ = std::make_unique<SdlRenderer>(window_->renderer(), Size{640, 1136}, resources_);
    runtime_ = std::make_unique<HeadlessRuntime>(Size{640, 1136}, resources_, *metrics_);
    runtime_->setRenderer(renderer_.get());
    auto field = runtime_->display().rect(&runtime_->stage(), 320, 568, 640, 1136);
    field->fill = {0.55f, 0.8f, 0.45f, 1};
    settings_.init();
    for (int n = 1; n <= 20; ++n) {
      LevelDefinition level;
      level.number = n;
      level.Stars = {1000, 2000, 3000};
      catalogue_.levels.push_back(level);
    }
  }
  void TearDown() override {
    runtime_.reset();
    renderer_.reset();
    window_.reset();
  }

  UiContext ui(bool large) {
    return {*runtime_, {}, [large] { return ViewOptions{.largeText = large}; }};
  }

  PixelBuffer draw(const std::string& what) {
    runtime_->advanceFrames(1);
    auto pixels = renderer_->readPixels();
    EXPECT_TRUE(pixels.has_value());
    if (const char* keep = std::getenv("HARVORA_SCREENSHOT_DIR"); pixels && keep && *keep)
      writePng(*pixels, std::filesystem::path(keep) / ("large_text_" + what + ".png"));
    return pixels ? *pixels : PixelBuffer{};
  }

  // Ink in a box of the picture: dark (the brown labels on the paper) or light (white titles).
  static int ink(const PixelBuffer& p, Bounds box, bool light) {
    int n = 0;
    for (int y = std::max(0, int(box.yMin)); y < std::min(p.height, int(box.yMax)); ++y)
      for (int x = std::max(0, int(box.xMin)); x < std::min(p.width, int(box.xMax)); ++x) {
        const Rgba c = at(p, x, y);
        const int sum = c.r + c.g + c.b;
        if (light ? sum > 720 : sum < 300) ++n;
      }
    return n;
  }

  // Draws the popup as `open` makes it, standard and large; answers the ink in the label's row.
  std::pair<int, int> compare(const std::string& what, const std::string& label,
                              const std::function<std::shared_ptr<PopupWindow>(const UiContext&)>& open,
                              bool light = false) {
    std::pair<int, int> inks;
    for (bool large : {false, true}) {
      auto popup = open(ui(large));
      runtime_->advance(1600);
      DisplayObject* text = runtime_->find(label);
      EXPECT_NE(text, nullptr) << label;
      if (!text) return {};
      // The row the label stands in, across the whole window, so a larger label's ink all counts.
      const Bounds window = popup->window().contentBounds(), t = text->contentBounds();
      const Bounds row{window.xMin, t.yMin - 12, window.xMax, t.yMax + 12};
      const PixelBuffer picture = draw(what + (large ? "_large" : "_standard"));
      (large ? inks.second : inks.first) = ink(picture, row, light);
      EXPECT_GE(t.xMin, window.xMin);
      EXPECT_LE(t.xMax, window.xMax);
      popup->removeSelf();
    }
    return inks;
  }

  Resources resources_{std::filesystem::path(HARVORA_BUILD_DIR) / "res", std::string(gameSprites)};
  std::unique_ptr<TtfFontMetrics> metrics_;
  std::unique_ptr<SdlWindow> window_;
  std::unique_ptr<SdlRenderer> renderer_;
  std::unique_ptr<HeadlessRuntime> runtime_;
  hv::test::TempDir dir_;
  Files files_{{.documentsDir = dir_.path() / "docs", .temporaryDir = dir_.path() / "tmp"}};
  SettingsModule settings_{files_};
  LevelCatalogue catalogue_;
};

TEST_F(LargeTextScreenshot, TheSettingsLabelsAreDrawnLarger) {
  const auto [standard, large] = compare("settings", "notifications_label", [&](const UiContext& ui) {
    return SettingsPopup::create({.ui = ui, .settings = settings_}, runtime_->stage());
  });
  EXPECT_GT(large, standard * 115 / 100) << standard << " -> " << large;
}

TEST_F(LargeTextScreenshot, TheWaysToPlayLabelsAreDrawnLarger) {
  const auto [standard, large] = compare("ways_to_play", "leftHanded_label", [&](const UiContext& ui) {
    return PlayOptionsPopup::create({.ui = ui, .settings = settings_}, runtime_->stage());
  });
  EXPECT_GT(large, standard * 12 / 10) << standard << " -> " << large;
}

TEST_F(LargeTextScreenshot, ThePauseMenuTitleIsDrawnLarger) {
  // The title is white on its ribbon.
  const auto [standard, large] = compare(
      "pause", "title",
      [&](const UiContext& ui) {
        return PauseMenuPopup::create({.ui = ui, .catalogue = catalogue_}, runtime_->stage(), {.Level = 7});
      },
      true);
  EXPECT_GT(large, standard * 12 / 10) << standard << " -> " << large;
}

}  // namespace
}  // namespace hv::testing
