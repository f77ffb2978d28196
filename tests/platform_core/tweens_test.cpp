/*
 * Drives tweens from a clock that the tests set by hand and checks the values they write, when
 * they complete and when they go away. `at` moves the clock and then runs one update, so a tween
 * sees only the moments a test names. Tweens count from the clock's time when they are made and
 * stand still while paused, so the order of `at` and the tween calls decides the expected numbers.
 * A tween does not own its target, and one whose target is gone ends without its callback.
 */
#include "platform/anim/tweens.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/display/shapes.h"

namespace hv {
namespace {

// Tweens on a clock the test moves by hand.
class TweensTest : public ::testing::Test {
 protected:
  void at(double ms) {
    clock.now = ms;
    tweens.update();
  }
  // Has to be declared before `tweens`, which is built from it; members are made in this order.
  FrameClock clock;
  Tweens tweens{clock};
  std::shared_ptr<Rect> box = std::make_shared<Rect>(10.f, 10.f);
};

TEST_F(TweensTest, ProgressFollowsTheEase) {
  struct Case {
    const char* what;
    ease::Curve curve;
    double at;
    float x;
  };
  const Case cases[] = {
      {"linear, halfway", ease::linear, 250, 50},     {"linear, a fifth", ease::linear, 100, 20},
      {"inQuad, halfway", ease::inQuad, 250, 25},     {"outQuad, halfway", ease::outQuad, 250, 75},
      {"linear, at the end", ease::linear, 500, 100}, {"linear, past the end", ease::linear, 900, 100},
  };
  for (const auto& c : cases) {
    // The clock goes back to 0 before the tween is made, since its 500 ms count from the time of
    // its creation.
    clock.now = 0;
    box->x = 0;
    tweens.cancelAll();
    tweens.to(box, {.time = 500, .ease = c.curve, .x = 100.f});
    at(0);
    EXPECT_FLOAT_EQ(box->x, 0) << c.what;
    at(c.at);
    EXPECT_NEAR(box->x, c.x, 1e-3) << c.what;
  }
}

TEST_F(TweensTest, SeveralPropertiesMoveTogether) {
  box->alpha = 0;
  box->xScale = 0.01f;
  // Starts are the values the box has now, so `yScale` runs from its default of 1 to 0.4 and is
  // 0.7 halfway, and `xScale` goes from 0.01 through 0.205.
  tweens.to(box, {.time = 600, .xScale = 0.4f, .yScale = 0.4f, .rotation = 90.f, .alpha = 1.f});
  at(300);
  EXPECT_NEAR(box->xScale, 0.205f, 1e-4);
  EXPECT_NEAR(box->yScale, 0.7f, 1e-4);
  EXPECT_NEAR(box->rotation, 45, 1e-4);
  EXPECT_NEAR(box->alpha, 0.5f, 1e-4);
}

TEST_F(TweensTest, DelayHoldsTheStartValueAndStartsAreReadAfterIt) {
  tweens.to(box, {.time = 500, .delay = 200, .x = 100.f});
  at(100);
  EXPECT_FLOAT_EQ(box->x, 0);
  box->x = 40;  // moved by someone else while the tween waits
  at(199);
  EXPECT_FLOAT_EQ(box->x, 40) << "the delay holds the value";
  at(450);
  EXPECT_NEAR(box->x, 70, 1e-3) << "started from 40, not from 0";
  at(700);
  EXPECT_FLOAT_EQ(box->x, 100);
}

TEST_F(TweensTest, QueuedTweensOnOnePropertyFollowEachOther) {
  tweens.to(box, {.time = 100, .x = 100.f});
  // Reads its start only when its delay is over, after the first tween has written 100 in the same
  // update. Read at creation, the start would be 0, and x would jump there instead of passing 50
  // on the way back.
  tweens.to(box, {.time = 100, .delay = 100, .x = 0.f});
  at(50);
  EXPECT_NEAR(box->x, 50, 1e-3);
  at(100);
  EXPECT_FLOAT_EQ(box->x, 100);
  at(150);
  EXPECT_NEAR(box->x, 50, 1e-3);
  at(200);
  EXPECT_FLOAT_EQ(box->x, 0);
}

TEST_F(TweensTest, DeltaMovesByAnOffset) {
  box->y = 30;
  tweens.to(box, {.time = 100, .y = 20.f, .delta = true});
  at(100);
  EXPECT_FLOAT_EQ(box->y, 50);
}

TEST_F(TweensTest, CancelNeverFiresOnComplete) {
  struct Case {
    const char* how;
    std::function<void(Tweens&, TweenHandle&, Rect*)> cancel;
  };
  const Case cases[] = {
      {"handle", [](Tweens&, TweenHandle& h, Rect*) { h.cancel(); }},
      {"target", [](Tweens& t, TweenHandle&, Rect* r) { t.cancel(r); }},
      {"all", [](Tweens& t, TweenHandle&, Rect*) { t.cancelAll(); }},
  };
  for (const auto& c : cases) {
    clock.now = 0;
    box->x = 0;
    int completed = 0;
    auto handle = tweens.to(box, {.time = 500, .x = 100.f, .onComplete = [&] { ++completed; }});
    // Halfway through, so x is 50; after the cancel, the update at 1000 must neither move it on
    // nor complete the tween.
    at(250);
    c.cancel(tweens, handle, box.get());
    EXPECT_FALSE(handle.isActive()) << c.how;
    at(1000);
    EXPECT_EQ(completed, 0) << c.how;
    EXPECT_NEAR(box->x, 50, 1e-3) << c.how << ": the value stays where the cancel left it";
    EXPECT_EQ(tweens.activeCount(), 0) << c.how;
  }
}

TEST_F(TweensTest, CompletionFiresExactlyOnceAtTheEndValue) {
  int completed = 0;
  float seen = -1;
  // `outBack` goes past its target before it settles, so 80 inside the callback shows that the
  // exact end value was written first.
  auto handle = tweens.to(box, {.time = 300, .ease = ease::outBack, .x = 80.f, .onComplete = [&] {
                                  ++completed;
                                  seen = box->x;
                                }});
  for (double t = 0; t <= 2000; t += 1000.0 / 60) at(t);
  EXPECT_EQ(completed, 1);
  EXPECT_FLOAT_EQ(seen, 80) << "the end value is set before onComplete";
  EXPECT_FALSE(handle.isActive());
  handle.cancel();  // cancelling a finished tween is harmless
  EXPECT_EQ(completed, 1);
}

TEST_F(TweensTest, CompletionsComeInTimeOrderThenCreationOrder) {
  std::vector<std::string> order;
  auto note = [&](std::string name) { return [&order, name] { order.push_back(name); }; };
  tweens.to(box, {.time = 300, .onComplete = note("300")});
  tweens.wait(100, note("100 first"));
  tweens.to(box, {.time = 200, .onComplete = note("200")});
  tweens.wait(100, note("100 second"));
  // The tweens were made in the order 300, 100, 200, 100. Steps of 50 ms finish one due time per
  // update, and the two that end together at 100 keep their creation order.
  for (double t = 0; t <= 400; t += 50) at(t);
  EXPECT_EQ(order, (std::vector<std::string>{"100 first", "100 second", "200", "300"}));
}

TEST_F(TweensTest, TweenOfAFreedTargetEndsQuietly) {
  int completed = 0;
  std::weak_ptr<Rect> weak = box;
  tweens.to(box, {.time = 500, .x = 100.f, .onComplete = [&] { ++completed; }});
  at(100);
  box.reset();
  ASSERT_TRUE(weak.expired());
  at(200);
  at(1000);
  EXPECT_EQ(completed, 0);
  EXPECT_EQ(tweens.activeCount(), 0);
}

TEST_F(TweensTest, PausedTweenOfAFreedTargetEndsQuietlyToo) {
  auto handle = tweens.to(box, {.time = 500, .x = 100.f});
  at(100);
  handle.pause();
  box.reset();
  at(200);
  EXPECT_EQ(tweens.activeCount(), 0) << "nothing lingers for a target that is gone";
}

TEST_F(TweensTest, WaitIsAnEmptyTween) {
  int done = 0;
  tweens.wait(250, [&] { ++done; });
  at(249);
  EXPECT_EQ(done, 0);
  at(250);
  EXPECT_EQ(done, 1);
  at(600);
  EXPECT_EQ(done, 1);
}

TEST_F(TweensTest, PauseHoldsTheTweenAndResumeGoesOnFromThere) {
  auto handle = tweens.to(box, {.time = 500, .x = 100.f});
  at(100);
  EXPECT_NEAR(box->x, 20, 1e-3);
  handle.pause();
  // The clock runs on to 1000 while the tween stays at 100 ms played. After the resume, 200 ms
  // more give 300 of 500, and the last 200 finish it at 1400.
  at(1000);
  EXPECT_NEAR(box->x, 20, 1e-3);
  EXPECT_TRUE(handle.isActive());
  handle.resume();
  at(1200);
  EXPECT_NEAR(box->x, 60, 1e-3) << "300 of 500 ms played";
  at(1400);
  EXPECT_FLOAT_EQ(box->x, 100);
}

TEST_F(TweensTest, PauseDuringTheDelayKeepsTheRestOfTheDelay) {
  tweens.to(box, {.time = 100, .delay = 200, .x = 100.f});
  tweens.pauseAll();
  at(500);
  // Resumed at 500 with all 200 ms of delay left, the move starts at 700 and is halfway at 750.
  tweens.resumeAll();
  at(650);
  EXPECT_FLOAT_EQ(box->x, 0) << "150 ms of the 200 ms delay went by";
  at(750);
  EXPECT_NEAR(box->x, 50, 1e-3);
}

TEST_F(TweensTest, ValueTweenHandsOutStepsAndEndsWithItsOwner) {
  std::vector<float> values;
  tweens.value(0, 10, {.time = 100}, [&](float v) { values.push_back(v); });
  at(50);
  at(100);
  EXPECT_EQ(values, (std::vector<float>{5, 10}));

  auto owner = std::make_shared<int>(0);
  int calls = 0;
  // The step and the completion share one counter, so a late call of either would make it 2. The
  // clock stands at 100 here, so 150 is the halfway step.
  tweens.value(
      0, 1, {.time = 100, .onComplete = [&] { ++calls; }}, [&](float) { ++calls; }, owner);
  at(150);
  owner.reset();
  at(300);
  EXPECT_EQ(calls, 1) << "one step before the owner went, nothing after";
  EXPECT_EQ(tweens.activeCount(), 0);
}

TEST_F(TweensTest, TweenMadeInOnCompleteStartsThen) {
  tweens.to(box, {.time = 100, .x = 100.f, .onComplete = [&] { tweens.to(box, {.time = 100, .x = 0.f}); }});
  at(100);
  EXPECT_FLOAT_EQ(box->x, 100);
  at(150);
  EXPECT_NEAR(box->x, 50, 1e-3);
}

TEST_F(TweensTest, ThrowingOnCompleteDoesNotStopTheOthers) {
  int later = 0;
  tweens.wait(100, [] { throw std::runtime_error("broken callback"); });
  tweens.wait(100, [&] { ++later; });
  // The update lets the other due callback run before the exception leaves it, and it drops both
  // tweens, the one that threw too.
  EXPECT_THROW(at(100), std::runtime_error);
  EXPECT_EQ(later, 1);
  EXPECT_EQ(tweens.activeCount(), 0);
}

}  // namespace
}  // namespace hv
