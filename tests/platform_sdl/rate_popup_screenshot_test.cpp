// The rate popup drawn through the real window code offscreen, as a player would see it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "offscreen_fixture.h"
#include "platform/device_clock.h"
#include "platform/files.h"
#include "platform/services/url_services.h"
#include "player/rate_module.h"
#include "shell/rate_popup.h"
#include "support/temp_dir.h"
#include "ui/sprite_sheets.h"

namespace hv::testing {
namespace {

// Fixture that joins the headless runtime to a real offscreen window and renderer, so a test can
// tap by object position and then look at pixels. Members are built in the order declared: files_
// needs the path of dir_, and rate_ needs files_ and clock_, so keep that order.
class RatePopupScreenshot : public ::testing::Test {
 protected:
  // Window, renderer and runtime share the size 640 x 1136, which lets the tests use stage
  // coordinates directly as pixel positions. If the window does not open, the fatal assertion
  // leaves SetUp early and the test body is not run.
  void SetUp() override {
    metrics_ = std::make_unique<TtfFontMetrics>(resources_);
    window_ = SdlWindow::open({.content = {640, 1136}, .offscreen = true});
    ASSERT_TRUE(window_) << "the offscreen video driver did not start";
    renderer_ = std::make_unique<SdlRenderer>(window_->renderer(), Size{640, 1136}, resources_);
    runtime_ = std::make_unique<HeadlessRuntime>(Size{640, 1136}, resources_, *metrics_);
    runtime_->setRenderer(renderer_.get());
    // A light field behind the popup, so the overlay's dimming shows.
    auto field = runtime_->display().rect(&runtime_->stage(), 320, 568, 640, 1136);
    field->fill = {0.55f, 0.8f, 0.45f, 1};
    rate_.init(110);
  }
  // Users go before what they use: the runtime was given the renderer's pointer, and the renderer
  // draws with the window's SDL renderer. This also runs after a failed SetUp, where resetting an
  // empty pointer does nothing.
  void TearDown() override {
    runtime_.reset();
    renderer_.reset();
    window_.reset();
  }

  // Advances one frame so that the latest state is drawn, then reads the pixels back. A failed
  // read is recorded as a test failure and gives an empty picture.
  PixelBuffer draw() {
    runtime_->advanceFrames(1);
    auto pixels = renderer_->readPixels();
    EXPECT_TRUE(pixels.has_value());
    // HARVORA_SCREENSHOT_DIR keeps the pictures for a look.
    if (const char* keep = std::getenv("HARVORA_SCREENSHOT_DIR"); pixels && keep && *keep)
      writePng(*pixels, std::filesystem::path(keep) /
                            (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                             "_" + std::to_string(shots_++) + ".png"));
    return pixels ? *pixels : PixelBuffer{};
  }

  // The name must belong to an object on the stage, since the result of find is used unchecked.
  Point centreOf(const std::string& name) {
    const Bounds b = runtime_->find(name)->contentBounds();
    return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
  }

  // How golden a pixel is: red and green well above blue.
  static int gold(const Rgba& p) { return (p.r + p.g) / 2 - p.b; }

  Resources resources_{std::filesystem::path(HARVORA_BUILD_DIR) / "res", std::string(gameSprites)};
  std::unique_ptr<TtfFontMetrics> metrics_;
  std::unique_ptr<SdlWindow> window_;
  std::unique_ptr<SdlRenderer> renderer_;
  std::unique_ptr<HeadlessRuntime> runtime_;
  hv::test::TempDir dir_;
  Files files_{{.documentsDir = dir_.path() / "docs", .temporaryDir = dir_.path() / "tmp"}};
  ManualDeviceClock clock_{1'700'000'000};
  RateModule rate_{files_, clock_};
  RecordingUrlServices urls_;
  int shots_ = 0;
};

TEST_F(RatePopupScreenshot, StarsFillWhenPickedAndTheRateButtonTakesColour) {
  RatePopup::create({.ui = {*runtime_, {}}, .rate = &rate_, .urls = &urls_}, runtime_->stage());
  // Waits out the delay and the growing, with 600 ms to spare, because centres measured while the
  // window still grows would not be the final ones.
  runtime_->advance(RatePopup::kShowDelayMs + PopupWindow::kGrowMs + 600);
  // The centres are taken before the tap, so both pictures are sampled at the same points.
  const Point star4 = centreOf("star_empty_4");
  const Point star2 = centreOf("star_empty_2");
  const Point rate = centreOf("rate");
  const PixelBuffer empty = draw();
  // The overlay dims the field at a corner.
  EXPECT_LT(at(empty, 5, 5).g, 150);

  runtime_->tap(star4.x, star4.y);
  runtime_->advance(400);
  const PixelBuffer picked = draw();
  // Only star 4 is tapped, yet star 2 must turn golden as well: a pick fills the lower stars too.
  // Comparing with the same pixel before the tap avoids relying on an exact colour.
  EXPECT_GT(gold(at(picked, int(star2.x), int(star2.y))), gold(at(empty, int(star2.x), int(star2.y))) + 40);
  EXPECT_GT(gold(at(picked, int(star4.x), int(star4.y))), gold(at(empty, int(star4.x), int(star4.y))) + 40);
  // The grey button turns green.
  const Rgba before = at(empty, int(rate.x), int(rate.y) - 20),
             after = at(picked, int(rate.x), int(rate.y) - 20);
  // Grey means red and green nearly equal; after the pick green must lead red by more than 30.
  EXPECT_LT(std::abs(before.r - before.g), 12) << before.r << "," << before.g << "," << before.b;
  EXPECT_GT(after.g - after.r, 30) << after.r << "," << after.g << "," << after.b;

  runtime_->tap(rate.x, rate.y);
  runtime_->advance(400);
  draw();
}

// Two stars followed by the rate button lead to the feedback button, whose texts are then measured
// by their bounds instead of by pixels.
TEST_F(RatePopupScreenshot, TheFeedbackLabelAndMessageFitTheirButtonAndWindow) {
  RatePopup::create({.ui = {*runtime_, {}}, .rate = &rate_, .urls = &urls_}, runtime_->stage());
  runtime_->advance(RatePopup::kShowDelayMs + PopupWindow::kGrowMs + 600);
  const Point star2 = centreOf("star_empty_2");
  runtime_->tap(star2.x, star2.y);
  runtime_->advance(300);
  const Point rate = centreOf("rate");
  runtime_->tap(rate.x, rate.y);
  runtime_->advance(400);
  draw();
  // The cast gives null both for a missing object and for one that is no Button, so the fatal
  // check must come before label is read.
  auto* feedback = dynamic_cast<Button*>(runtime_->find("sendFeedback"));
  ASSERT_NE(feedback, nullptr);
  ASSERT_NE(feedback->label, nullptr);
  const Bounds label = feedback->label->contentBounds(), face = feedback->background->contentBounds();
  // The comparisons are strict: a text that just touches an edge fails.
  EXPECT_GT(label.xMin, face.xMin);
  EXPECT_LT(label.xMax, face.xMax);
  const Bounds message = runtime_->find("message")->contentBounds();
  const Bounds window = runtime_->find("window")->contentBounds();
  EXPECT_GT(message.xMin, window.xMin);
  EXPECT_LT(message.xMax, window.xMax);
}

}  // namespace
}  // namespace hv::testing
