// The objective's progress bar: the fill's mask shows the share set, brightening while it moves.
#include <gtest/gtest.h>

#include "platform/headless_runtime.h"
#include "ui/progress_bar.h"

namespace hv {
namespace {

class ProgressBarTest : public ::testing::Test {
 protected:
  // Members are initialised in the order they are declared: the runtime first, then the group on
  // its stage, then the bar that is built from both. Moving one of them up would hand it something
  // not yet constructed.
  HeadlessRuntime rt;
  std::shared_ptr<Group> root = rt.display().group(&rt.stage());
  std::shared_ptr<CVProgressBar> bar = CVProgressBar::create(rt.display(), rt.tweens(), root.get());
  Image& fill() { return bar->fill(); }
};

TEST_F(ProgressBarTest, ItIsBuiltEmpty) {
  EXPECT_FLOAT_EQ(bar->currentPercentage(), 0);
  EXPECT_FLOAT_EQ(fill().maskX, bar->maskXFor(0));
  EXPECT_FLOAT_EQ(bar->maskXFor(0), -fill().width()) << "the mask's window lies beside the bar";
  EXPECT_FLOAT_EQ(bar->maskXFor(1), 0);
  EXPECT_FALSE(bar->isFilling());
}

TEST_F(ProgressBarTest, AValueSlidesTheFillAndBrightensItOnTheWay) {
  bar->setValue(0.25f, 500);
  rt.advance(100);
  EXPECT_EQ(fill().fillEffect.kind, FillEffect::Kind::Exposure);
  EXPECT_GT(fill().fillEffect.exposure, 0);
  EXPECT_GT(fill().maskX, bar->maskXFor(0));
  // 100 + 450 = 550 lies past the slide's 500, so the mask must now rest exactly on the share set.
  rt.advance(450);
  EXPECT_FLOAT_EQ(fill().maskX, bar->maskXFor(0.25f));
  rt.advance(300);
  EXPECT_EQ(fill().fillEffect.kind, FillEffect::Kind::None) << "back to its normal brightness";
  EXPECT_FLOAT_EQ(bar->currentPercentage(), 0.25f);
}

TEST_F(ProgressBarTest, ASecondValueReplacesTheFirstWithoutBrighteningAgain) {
  bar->setValue(0.8f, 500);
  rt.advance(300);  // the brightening is over, the slide is not
  const float glow = fill().fillEffect.exposure;
  EXPECT_FLOAT_EQ(glow, CVProgressBar::kBrightExposure);
  bar->setValue(0.5f, 500);
  rt.advance(50);
  EXPECT_FLOAT_EQ(fill().fillEffect.exposure, glow) << "no second brightening";
  // This outlasts both slides. Resting at 0.5 shows that the first slide no longer pulls the mask
  // towards 0.8.
  rt.advance(1000);
  EXPECT_FLOAT_EQ(fill().maskX, bar->maskXFor(0.5f));
  EXPECT_FLOAT_EQ(bar->currentPercentage(), 0.5f);
}

TEST_F(ProgressBarTest, MoreThanFullFillsItOnceAndIsThenIgnored) {
  bar->setValue(1.5f, 200);
  rt.advance(500);
  EXPECT_FLOAT_EQ(bar->currentPercentage(), 1);
  EXPECT_FLOAT_EQ(fill().maskX, bar->maskXFor(1));
  bar->setValue(2, 200);
  // Read without moving the clock, so a slide that had merely finished quickly could not pass for
  // an ignored call.
  EXPECT_FALSE(bar->isFilling());
  EXPECT_EQ(fill().fillEffect.kind, FillEffect::Kind::None);
}

TEST_F(ProgressBarTest, ABarThatGoesStopsItsAnimation) {
  bar->setValue(0.5f, 500);
  rt.advance(100);
  bar->removeSelf();
  bar.reset();
  // At 150 in all, the slide of 500 would still be running if the bar's going had not ended it.
  rt.advance(50);
  EXPECT_EQ(rt.tweens().activeCount(), 0);
}

}  // namespace
}  // namespace hv
