// The popup frame: it dims the screen and swallows every touch, grows in, and its close button
// wakes up only after the window has grown; closing shrinks it out and removes it.
#include "ui/popup_window.h"

#include <gtest/gtest.h>

#include "platform/headless_runtime.h"
#include "platform/log.h"

namespace hv {
namespace {

// Each test starts with a popup just opened over a full-stage board that counts touches, so time
// zero is the start of the growth.
class PopupWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto board = rt.display().rect(&rt.stage(), 320, 568, 640, 1136);
    board->setTouchListener([this](const TouchEvent& e) {
      if (e.phase == TouchPhase::Began) ++boardTouches;
      return true;
    });
    // The order is fixed: make puts the popup on the stage, build comes next, and open starts the
    // animation.
    popup = make<PopupWindow>(&rt.stage(), ui, PopupStyle{});
    popup->build();
    popup->open();
  }

  // The position is worked out at each call because the button moves and grows with the window.
  void tapClose() {
    const Bounds b = popup->closeButton().contentBounds();
    rt.tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
  }

  log::Capture logs;  // keeps the placeholder pictures' lines off the console
  HeadlessRuntime rt;
  UiContext ui{rt, {}};
  std::shared_ptr<PopupWindow> popup;
  int boardTouches = 0;
};

TEST_F(PopupWindowTest, GrowsInOverADimmedScreen) {
  EXPECT_FLOAT_EQ(popup->window().xScale, 0.5f);
  EXPECT_FLOAT_EQ(popup->overlay().alpha, 0);
  // Past the first second, so growth is over and the close button awake; other tests advance the
  // same 1100 for that reason.
  rt.advance(1100);
  EXPECT_NEAR(popup->window().xScale, PopupWindow::kWindowScale, 0.001f);
  EXPECT_NEAR(popup->window().alpha, 1, 0.001f);
  EXPECT_NEAR(popup->overlay().alpha, 0.5f, 0.001f);
  EXPECT_FLOAT_EQ(popup->window().x, 320);
  EXPECT_FLOAT_EQ(popup->window().y, 568);
  // The close button sits 20 units in from the window's top-right corner.
  EXPECT_FLOAT_EQ(popup->closeButton().x, popup->windowWidth() / 2 - 20);
  // y grows downwards and the window's origin is its middle, so the top edge is at minus half the
  // height.
  EXPECT_FLOAT_EQ(popup->closeButton().y, -popup->windowHeight() / 2 + 20);
  EXPECT_FLOAT_EQ(popup->ribbonY(), -popup->windowHeight() / 2 + 145);
}

TEST_F(PopupWindowTest, NothingBehindThePopupCanBeTouched) {
  // A corner, the middle and the far corner are tapped while the popup is still growing; the tap
  // after the wait covers the fully open state.
  for (Point p : {Point{5, 5}, Point{320, 568}, Point{630, 1130}}) rt.tap(p.x, p.y);
  rt.advance(1100);
  rt.tap(5, 5);
  EXPECT_EQ(boardTouches, 0);
}

TEST_F(PopupWindowTest, TheCloseButtonCannotBePressedDuringTheFirstSecond) {
  rt.advance(300);
  tapClose();  // still invisible: the overlay takes the tap
  rt.advance(400);
  tapClose();  // growing, not enabled yet
  EXPECT_FALSE(popup->isClosing());
  EXPECT_FALSE(popup->closeButton().isEnabled());
  // 300 + 400 + 400 = 1100, the first of the three moments that lies past the second.
  rt.advance(400);
  EXPECT_TRUE(popup->closeButton().isEnabled());
  tapClose();
  EXPECT_TRUE(popup->isClosing());
}

TEST_F(PopupWindowTest, ClosingShrinksOutThenRemovesItselfAndLeavesNothingRunning) {
  rt.advance(1100);
  std::weak_ptr<PopupWindow> weak = popup;
  // Only the stage's side keeps the popup alive from here, so weak expires if removal really frees
  // it.
  popup.reset();
  bool done = false;
  weak.lock()->close([&] { done = true; });
  EXPECT_FALSE(weak.lock()->closeButton().isEnabled());
  // At 700 the window has shrunk to almost nothing but the callback has not run; by 800 it has,
  // and the popup is gone.
  rt.advance(700);
  EXPECT_FALSE(done);
  EXPECT_NEAR(weak.lock()->window().xScale, 0.001f, 0.001f);
  rt.advance(100);
  EXPECT_TRUE(done);
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(rt.tweens().activeCount(), 0);
  EXPECT_EQ(rt.timers().activeCount(), 0);
  rt.tap(320, 568);
  EXPECT_EQ(boardTouches, 1) << "the board is touchable again";
}

TEST_F(PopupWindowTest, LeadingOnPutsTheNextPopupWhereThisOneStood) {
  rt.advance(1100);
  std::weak_ptr<PopupWindow> weak = popup;
  popup.reset();
  Group* placedIn = nullptr;
  weak.lock()->leadOn([&](Group& parent) {
    placedIn = &parent;
    // Either the popup is already freed or it is merely off its parent; both leave the place empty
    // for the next one.
    EXPECT_TRUE(weak.expired() || weak.lock()->parent() == nullptr) << "this one has gone first";
  });
  rt.advance(450);
  EXPECT_EQ(placedIn, &rt.stage());
  EXPECT_TRUE(weak.expired());
}

TEST_F(PopupWindowTest, LeavingTheSceneCleansUpFirst) {
  rt.advance(1100);
  std::vector<std::string> order;
  popup->leaveScene([&] { order.push_back("cleanup"); }, [&] { order.push_back("change"); });
  // No time is advanced, so both steps run within the call itself, cleanup first.
  EXPECT_EQ(order, (std::vector<std::string>{"cleanup", "change"}));
  EXPECT_FALSE(popup->closeButton().isEnabled());
}

}  // namespace
}  // namespace hv
