// The map's scroll view on the stepped clock: a drag moves it, a fling coasts on and stops, a
// touch while coasting stops it dead, the bounds hold without a bounce, a locked view stays put,
// and its per-frame updates run only while needed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless_runtime.h"
#include "shell/cv_scroll_view.h"

namespace hv {
namespace {

class ScrollViewTest : public ::testing::Test {
 protected:
  ScrollViewTest() {
    view = CVScrollView::create(rt, &rt.stage(),
                                {.top = 4000, .listener = [this](float, float y, std::string_view phase) {
                                   moves.push_back({y, std::string(phase)});
                                 }});
    view->horizontalScrollDisabled = true;
    // Something to touch: the whole screen and far above it.
    auto ground = rt.display().rect(view.get(), 320, -2000, 640, 6400);
    ground->name = "ground";
  }
  // A finger down at y, then `steps` moves of `dy` a frame each, then up.
  void fling(float y, float dy, int steps) {
    rt.touchDown(300, y);
    for (int i = 1; i <= steps; ++i) rt.touchMove(300, y + dy * float(i));
    rt.touchUp(300, y + dy * float(steps));
  }
  struct Move {
    float y;
    std::string phase;
  };
  HeadlessRuntime rt;
  std::shared_ptr<CVScrollView> view;
  std::vector<Move> moves;
};

TEST_F(ScrollViewTest, ADragMovesTheViewByTheFingersSteps) {
  rt.drag({{300, 600}, {300, 640}, {310, 700}});
  EXPECT_EQ(view->y, 100);
  EXPECT_EQ(view->x, 0) << "horizontal scrolling is off";
  ASSERT_FALSE(moves.empty());
  EXPECT_EQ(moves.front().phase, "moved");
}

TEST_F(ScrollViewTest, AFlingCoastsOnSlowingDownAndStops) {
  fling(500, 30, 5);  // 30 units a frame: 1.8 units a millisecond
  const float lifted = view->y;
  EXPECT_EQ(lifted, 150);
  EXPECT_TRUE(view->isCoasting());
  EXPECT_FALSE(view->isTracking());
  rt.advanceFrames(1);
  const float firstStep = view->y - lifted;
  rt.advanceFrames(1);
  const float secondStep = view->y - lifted - firstStep;
  EXPECT_GT(firstStep, 20);
  EXPECT_LT(secondStep, firstStep) << "friction slows it";
  rt.advance(3000);
  EXPECT_FALSE(view->isCoasting());
  EXPECT_EQ(view->velocityY(), 0);
  const float rest = view->y;
  EXPECT_GT(rest, lifted + 200);
  EXPECT_EQ(rest, std::floor(rest)) << "coasting positions are whole units";
  rt.advance(500);
  EXPECT_EQ(view->y, rest);
  EXPECT_EQ(moves.back().phase, "scrolled");
  EXPECT_EQ(rt.frameListenerCount(), 0) << "nothing runs every frame once it stands";
}

TEST_F(ScrollViewTest, ATouchWhileCoastingStopsTheViewAtOnce) {
  fling(500, 30, 5);
  rt.advanceFrames(3);
  ASSERT_TRUE(view->isCoasting());
  rt.touchDown(300, 800);
  const float held = view->y;
  EXPECT_FALSE(view->isCoasting());
  EXPECT_EQ(view->velocityY(), 0);
  rt.advanceFrames(30);
  EXPECT_EQ(view->y, held);
  // Lifting without moving leaves it where it stands.
  rt.touchUp(300, 800);
  rt.advance(1000);
  EXPECT_EQ(view->y, held);
}

TEST_F(ScrollViewTest, TheBoundsHoldExactlyWithNoBounce) {
  struct Case {
    float from, dy;
    float bound;
  };
  // Up past the top, and down past the bottom.
  for (const Case c : {Case{3900, 60, 4000}, Case{100, -60, 0}}) {
    view->y = c.from;
    fling(500, c.dy, 4);
    rt.advance(3000);
    EXPECT_EQ(view->y, c.bound);
    EXPECT_FALSE(view->isCoasting());
    for (const auto& m : moves) {
      EXPECT_GE(m.y, 0);
      EXPECT_LE(m.y, 4000);
    }
    moves.clear();
  }
}

TEST_F(ScrollViewTest, ALockedViewDoesNotMoveNorCoast) {
  fling(500, 30, 5);
  rt.advanceFrames(2);
  view->setIsLocked(true);
  const float held = view->y;
  EXPECT_FALSE(view->isCoasting()) << "locking stops the coasting";
  fling(500, 40, 5);
  rt.advance(1000);
  EXPECT_EQ(view->y, held);
  EXPECT_FALSE(view->isCoasting());
  view->setIsLocked(false);
  rt.drag({{300, 500}, {300, 520}});
  EXPECT_EQ(view->y, held + 20);
}

TEST_F(ScrollViewTest, TheWheelAndKeysMoveWithinTheBounds) {
  view->scrollBy(120);
  EXPECT_EQ(view->y, 120);
  view->scrollBy(-500);
  EXPECT_EQ(view->y, 0);
  view->scrollBy(9000);
  EXPECT_EQ(view->y, 4000);
  fling(500, -30, 4);
  view->scrollBy(-10);
  EXPECT_FALSE(view->isCoasting());
}

TEST_F(ScrollViewTest, CleanUpRemovesThePerFrameUpdates) {
  rt.touchDown(300, 500);
  rt.touchMove(300, 530);
  EXPECT_EQ(rt.frameListenerCount(), 1);
  view->cleanUp();
  EXPECT_EQ(rt.frameListenerCount(), 0);
  fling(500, 30, 5);
  view->cleanUp();
  rt.advanceFrames(1);
  EXPECT_EQ(rt.frameListenerCount(), 0);
}

TEST_F(ScrollViewTest, AStripScrollsSidewaysWithinItsWindow) {
  auto strip = CVScrollView::create(rt, &rt.stage(), {.right = -14, .viewportWidth = 264});
  strip->verticalScrollDisabled = true;
  auto content = rt.display().rect(strip.get(), 200, 950, 400, 100);  // 400 wide, seen through 264
  rt.drag({{300, 950}, {250, 950}, {100, 950}});
  EXPECT_EQ(strip->y, 0);
  EXPECT_EQ(strip->x, 264 - 400 - 14) << "stops at its smallest x";
  rt.drag({{100, 950}, {400, 950}});
  EXPECT_EQ(strip->x, 0);
}

}  // namespace
}  // namespace hv
