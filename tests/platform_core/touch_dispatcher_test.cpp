/*
 * Sends touches into a headless runtime's dispatcher and checks who hears them, in what order, and
 * what the dispatcher answers. The objects' listeners write to one shared log and return true when
 * their name is in `handles`, so a test sets who handles a touch and then compares the log. A
 * touch without focus goes through the objects under the point from the top down, then to the
 * runtime listeners, until one returns true; a focus on a finger replaces that walk. The last test
 * sends its touches through the runtime's frames instead of calling `dispatch` directly.
 */
#include "platform/input/touch_dispatcher.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/display/group.h"
#include "platform/display/shapes.h"
#include "platform/headless_runtime.h"

namespace hv {
namespace {

// A stage with a group holding two overlapping boxes, `below` and `above` on top of it, and a
// runtime listener: every delivery is written down as "name:phase".
class TouchTest : public ::testing::Test {
 protected:
  // The boxes are 80 wide and placed by their centres, so `below` covers x 60 to 140 and `above`
  // 80 to 160. The tests lean on this: x 130 hits both, 70 only `below` and 150 only `above`.
  void SetUp() override {
    group = make<Group>(&runtime.stage());
    group->name = "group";
    below = box(group.get(), "below", 100, 100);
    above = box(group.get(), "above", 120, 100);
    listen(group);
    // The returned handle is dropped here, yet the tests go on hearing from this listener: letting
    // go of a handle does not cancel it.
    runtime.touches().addRuntimeListener([this](const TouchEvent& e) {
      log.push_back("runtime:" + phase(e.phase));
      return runtimeHandles;
    });
  }
  std::shared_ptr<Rect> box(Group* parent, const std::string& name, float x, float y) {
    auto r = make<Rect>(parent, 80.f, 80.f);
    r->name = name;
    r->x = x;
    r->y = y;
    listen(r);
    return r;
  }
  void listen(const std::shared_ptr<DisplayObject>& o) {
    // The name is copied when the listener is set, so an object must be named before it is passed
    // here; the log would otherwise carry the old name.
    o->setTouchListener([this, name = o->name](const TouchEvent& e) {
      log.push_back(name + ":" + phase(e.phase));
      return handles.count(name) > 0;
    });
  }
  static std::string phase(TouchPhase p) {
    switch (p) {
      case TouchPhase::Began:
        return "began";
      case TouchPhase::Moved:
        return "moved";
      case TouchPhase::Ended:
        return "ended";
      case TouchPhase::Cancelled:
        return "cancelled";
    }
    return "?";
  }
  bool send(TouchPhase p, float x, float y, int id = 0) {
    TouchEvent e;
    e.phase = p;
    e.x = x;
    e.y = y;
    e.id = id;
    return runtime.touches().dispatch(e);
  }
  using Log = std::vector<std::string>;

  HeadlessRuntime runtime;
  std::shared_ptr<Group> group;
  std::shared_ptr<Rect> below, above;
  std::set<std::string> handles;
  bool runtimeHandles = false;
  Log log;
};

TEST_F(TouchTest, TopmostFirstThenBelowThenGroupThenRuntime) {
  struct Case {
    const char* what;
    std::set<std::string> handlers;
    Log expected;
    bool handled;
  };
  const Case cases[] = {
      {"nobody handles", {}, {"above:began", "below:began", "group:began", "runtime:began"}, false},
      {"the top one handles", {"above"}, {"above:began"}, true},
      {"the one below handles", {"below"}, {"above:began", "below:began"}, true},
      {"the group handles", {"group"}, {"above:began", "below:began", "group:began"}, true},
  };
  for (const auto& c : cases) {
    handles = c.handlers;
    log.clear();
    EXPECT_EQ(send(TouchPhase::Began, 130, 100), c.handled) << c.what;
    EXPECT_EQ(log, c.expected) << c.what;
  }
}

TEST_F(TouchTest, OnlyObjectsUnderTheFingerGetIt) {
  send(TouchPhase::Began, 70, 100);  // inside `below` only
  EXPECT_EQ(log, (Log{"below:began", "group:began", "runtime:began"}));
  log.clear();
  send(TouchPhase::Began, 400, 600);  // nothing there
  EXPECT_EQ(log, (Log{"runtime:began"}));
}

TEST_F(TouchTest, ToFrontChangesWhoIsFirst) {
  below->toFront();
  send(TouchPhase::Began, 130, 100);
  EXPECT_EQ(log.front(), "below:began");
}

TEST_F(TouchTest, InvisibleObjectsAreSkippedUnlessHitTestable) {
  struct Case {
    const char* what;
    bool visible;
    float alpha;
    bool hitTestable;
    bool reached;
  };
  const Case cases[] = {
      {"shown", true, 1, false, true},
      {"hidden", false, 1, false, false},
      {"transparent", true, 0, false, false},
      {"hidden but hit-testable", false, 1, true, true},
      {"transparent but hit-testable", true, 0, true, true},
  };
  for (const auto& c : cases) {
    above->isVisible = c.visible;
    above->alpha = c.alpha;
    above->isHitTestable = c.hitTestable;
    log.clear();
    send(TouchPhase::Began, 130, 100);
    EXPECT_EQ(!log.empty() && log.front() == "above:began", c.reached) << c.what;
  }
}

TEST_F(TouchTest, AHiddenGroupHidesItsChildren) {
  group->isVisible = false;
  send(TouchPhase::Began, 130, 100);
  EXPECT_EQ(log, (Log{"runtime:began"}));
}

TEST_F(TouchTest, HitTestsFollowTransformsAndShapes) {
  auto ring = make<Circle>(&runtime.stage(), 50.f);
  ring->name = "circle";
  ring->x = 400;
  ring->y = 400;
  listen(ring);
  // The point is 45 away on both axes, about 63.6 from the centre and so beyond the radius of 50;
  // the next one is only 40 away.
  send(TouchPhase::Began, 445, 445);  // in the box, outside the circle
  EXPECT_EQ(log, (Log{"runtime:began"}));
  log.clear();
  send(TouchPhase::Began, 440, 400);
  EXPECT_EQ(log.front(), "circle:began");

  // A scaled group makes its children bigger on screen.
  group->xScale = group->yScale = 2;
  log.clear();
  send(TouchPhase::Began, 310, 200);  // (155, 100) in the group: only `above` at scale 2
  EXPECT_EQ(log.front(), "above:began");
}

TEST_F(TouchTest, ClippedGroupTakesNoTouchesOutsideItsWindow) {
  group->clipChildren = true;
  group->clipBox = {0, 0, 110, 200};
  send(TouchPhase::Began, 150, 100);  // on `above`, but outside the clip box
  EXPECT_EQ(log, (Log{"runtime:began"}));
}

TEST_F(TouchTest, FocusSendsTheRestOfTheTouchToTheFocusedObjectOnly) {
  handles = {"above"};
  send(TouchPhase::Began, 130, 100);
  // `below` returns false for each of the events that follow, yet neither the group nor the
  // runtime listener hears them: a focused touch goes no further when it is left unhandled.
  runtime.touches().setFocus(below);
  log.clear();
  send(TouchPhase::Moved, 130, 100);
  send(TouchPhase::Moved, 600, 1000);  // far away from it
  send(TouchPhase::Ended, 600, 1000);
  EXPECT_EQ(log, (Log{"below:moved", "below:moved", "below:ended"}));
  EXPECT_EQ(runtime.touches().focus(), nullptr) << "the end of the touch releases the focus";
  log.clear();
  send(TouchPhase::Began, 130, 100);
  EXPECT_EQ(log, (Log{"above:began"}));
}

TEST_F(TouchTest, FocusIsPerFinger) {
  runtime.touches().setFocus(below, 1);
  send(TouchPhase::Moved, 130, 100, 0);
  send(TouchPhase::Moved, 130, 100, 1);
  EXPECT_EQ(log, (Log{"above:moved", "below:moved", "group:moved", "runtime:moved", "below:moved"}));
}

TEST_F(TouchTest, FocusOnAFreedObjectFallsBackToHitTesting) {
  runtime.touches().setFocus(above);
  // The focus does not keep the object in use: once it is off the stage and the fixture has let go
  // of it, the touch is hit-tested again as if no focus were set.
  above->removeSelf();
  above.reset();
  send(TouchPhase::Moved, 130, 100);
  EXPECT_EQ(log, (Log{"below:moved", "group:moved", "runtime:moved"}));
}

TEST_F(TouchTest, EventsCarryWhereTheTouchBegan) {
  std::vector<std::pair<float, float>> starts;
  above->setTouchListener([&](const TouchEvent& e) {
    starts.emplace_back(e.xStart, e.yStart);
    EXPECT_EQ(e.target.lock(), above);
    return true;
  });
  // The focus is needed for the last event, which ends at (170, 140), outside `above`. `send` does
  // not fill in the start fields, so the dispatcher itself has to remember (130, 100) from the
  // began phase.
  runtime.touches().setFocus(above);
  send(TouchPhase::Began, 130, 100);
  send(TouchPhase::Moved, 150, 120);
  send(TouchPhase::Ended, 170, 140);
  EXPECT_EQ(starts, (std::vector<std::pair<float, float>>{{130, 100}, {130, 100}, {130, 100}}));
}

TEST_F(TouchTest, AListenerMayRemoveObjectsWhileTheTouchIsDelivered) {
  // Who is under the finger is settled before the first listener runs, so `below` still hears the
  // touch after this listener has removed and released it. The dispatcher has to keep those
  // objects alive until the delivery is over.
  above->setTouchListener([&](const TouchEvent&) {
    log.push_back("above");
    above->removeSelf();
    below->removeSelf();
    above.reset();
    below.reset();
    return false;
  });
  send(TouchPhase::Began, 130, 100);
  EXPECT_EQ(log, (Log{"above", "below:began", "group:began", "runtime:began"}));
  EXPECT_EQ(group->numChildren(), 0);
}

TEST_F(TouchTest, BlockedDispatcherSwallowsTouches) {
  runtime.touches().setBlocked(true);
  EXPECT_TRUE(send(TouchPhase::Began, 130, 100));
  EXPECT_TRUE(log.empty());
  runtime.touches().setBlocked(false);
  send(TouchPhase::Began, 130, 100);
  EXPECT_FALSE(log.empty());
}

TEST_F(TouchTest, ATouchEndedWhileBlockedReleasesItsFocus) {
  runtime.touches().setFocus(above);
  runtime.touches().setBlocked(true);
  // The ended phase reaches no listener here but still has to clear the focus; if the focus
  // stayed, the next touch would go to `above`, although it lands at x 70.
  send(TouchPhase::Ended, 130, 100);
  runtime.touches().setBlocked(false);
  handles = {"below"};
  send(TouchPhase::Began, 70, 100);  // the next touch lands on `below` only
  EXPECT_EQ(log, (Log{"below:began"}));
}

TEST_F(TouchTest, RuntimeListenersCanBeRemoved) {
  ListenerHandle listener = runtime.touches().addRuntimeListener([&](const TouchEvent&) {
    log.push_back("second");
    return true;
  });
  send(TouchPhase::Began, 400, 600);
  listener.cancel();
  send(TouchPhase::Began, 400, 600);
  EXPECT_EQ(log, (Log{"runtime:began", "second", "runtime:began"}));
}

TEST_F(TouchTest, InputListenersHearEveryTouchBeforeItIsDeliveredSwallowedOnesToo) {
  std::vector<std::pair<TouchPhase, Point>> heard;
  // Input listeners return nothing, so they can watch a touch but not stop it. The second `input`
  // in the log is the blocked touch; the `above:began` after it belongs to the third touch, sent
  // once this listener was cancelled.
  ListenerHandle input = runtime.touches().addInputListener([&](const TouchEvent& e) {
    heard.push_back({e.phase, {e.x, e.y}});
    log.push_back("input");
  });
  handles = {"above"};
  send(TouchPhase::Began, 130, 100);
  runtime.touches().setBlocked(true);
  send(TouchPhase::Ended, 135, 105);
  runtime.touches().setBlocked(false);
  input.cancel();
  send(TouchPhase::Began, 130, 100);
  EXPECT_EQ(log, (Log{"input", "above:began", "input", "above:began"}));
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[1].first, TouchPhase::Ended);
  EXPECT_EQ(heard[1].second, (Point{135, 105}));
  EXPECT_EQ(runtime.touches().inputListenerCount(), 0);
}

TEST_F(TouchTest, HeadlessTapAndDragGoThroughTheFrame) {
  handles = {"above"};
  runtime.tap(130, 100);
  EXPECT_EQ(log, (Log{"above:began", "above:ended"}));
  log.clear();
  std::vector<Point> seen;
  above->setTouchListener([&](const TouchEvent& e) {
    log.push_back(phase(e.phase));
    seen.push_back({e.x, e.y});
    // Later points lie outside `above`, which ends at x 160, so without the focus it would miss
    // the moves.
    if (e.phase == TouchPhase::Began) runtime.touches().setFocus(above);
    return true;
  });
  const long long before = runtime.frameCount();
  runtime.drag({{130, 100}, {200, 100}, {300, 200}, {400, 300}});
  // Four points make five events: one began, three moves, and an ended that repeats the last
  // point.
  EXPECT_EQ(log, (Log{"began", "moved", "moved", "moved", "ended"}));
  EXPECT_EQ(seen, (std::vector<Point>{{130, 100}, {200, 100}, {300, 200}, {400, 300}, {400, 300}}));
  EXPECT_EQ(runtime.frameCount() - before, 5) << "one frame per step";
}

}  // namespace
}  // namespace hv
