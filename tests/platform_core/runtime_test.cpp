/*
 * Checks the frame loop of the headless runtime, where time moves only when a test runs frames. A
 * frame hands out queued touches, fires due timers, steps tweens, then calls frame listeners and
 * pollers. The tests register callbacks that write to a log or raise a counter, run some frames
 * and compare. They also cover what suspending stops, what happens when a callback throws, and
 * changes to the listener list while it is being walked.
 */
#include "platform/runtime.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/headless_runtime.h"
#include "platform/log.h"

namespace hv {
namespace {

using Log = std::vector<std::string>;

class RuntimeTest : public ::testing::Test {
 protected:
  // Declared before the runtime, so it is already capturing when the runtime is built and is
  // destroyed after it.
  log::Capture capture;
  HeadlessRuntime runtime;
  Log log;
};

// The callbacks are registered in the reverse of the expected order, so the result can't come from
// the order of registration.
TEST_F(RuntimeTest, OneFrameRunsTouchesTimersTweensListenersThenPollers) {
  runtime.addPoller([&] { log.push_back("poller"); });
  runtime.addFrameListener([&] { log.push_back("frame listener"); });
  runtime.tweens().wait(0, [&] { log.push_back("tween"); });
  runtime.timers().after(0, [&] { log.push_back("timer"); });
  runtime.touches().addRuntimeListener([&](const TouchEvent&) {
    log.push_back("touch");
    return true;
  });
  runtime.queueTouch({});
  runtime.frame();
  EXPECT_EQ(log, (Log{"touch", "timer", "tween", "frame listener", "poller"}));
}

TEST_F(RuntimeTest, ClockAdvancesByWholeFrames) {
  // Frames last a sixtieth of a second, so three of them make 50 ms.
  runtime.advanceFrames(3);
  EXPECT_EQ(runtime.frameCount(), 3);
  EXPECT_DOUBLE_EQ(runtime.now(), 3 * FrameClock::kFrameMs);
  EXPECT_DOUBLE_EQ(runtime.stage().now(), runtime.now()) << "sprites read the same clock";
  runtime.advance(1);  // at least one frame
  EXPECT_EQ(runtime.frameCount(), 4);
}

TEST_F(RuntimeTest, ListenersRemovedWhileRunningAreNotCalled) {
  int second = 0;
  // Declared ahead of the first listener, which captures it by reference and cancels it in the
  // very first frame, before the second one has had its turn.
  ListenerHandle secondHandle;
  ListenerHandle first = runtime.addFrameListener([&] { secondHandle.cancel(); });
  secondHandle = runtime.addFrameListener([&] { ++second; });
  runtime.advanceFrames(2);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(runtime.frameListenerCount(), 1);
  first.cancel();
  EXPECT_EQ(runtime.frameListenerCount(), 0);
}

TEST_F(RuntimeTest, ListenerAddedWhileRunningStartsNextFrame) {
  int added = 0;
  // The returned handle is dropped and the listener still runs: a plain handle does not cancel
  // when it is destroyed, unlike the scoped ones.
  runtime.addFrameListener([&] {
    // The frame count has already gone up when listeners run, so this adds one listener, in the
    // first frame.
    if (runtime.frameCount() == 1) runtime.addFrameListener([&] { ++added; });
  });
  runtime.advanceFrames(1);
  EXPECT_EQ(added, 0);
  runtime.advanceFrames(1);
  EXPECT_EQ(added, 1);
}

TEST_F(RuntimeTest, SuspendStopsTheClockAndResumeGoesOn) {
  Log events;
  runtime.addSystemListener([&](SystemEvent e) { events.push_back(systemEventName(e)); });
  int frames = 0, polls = 0, fired = 0;
  runtime.addFrameListener([&] { ++frames; });
  runtime.addPoller([&] { ++polls; });
  runtime.timers().after(100, [&] { ++fired; });
  runtime.advance(50);
  const double before = runtime.now();

  runtime.sendSystemEvent(SystemEvent::Suspend);
  runtime.sendSystemEvent(SystemEvent::Suspend);  // told twice, reported once
  EXPECT_TRUE(runtime.isSuspended());
  // 120 frames would be two seconds, far past the 100 ms timer, yet the clock, the timer and the
  // frame listener all stand still.
  runtime.advanceFrames(120);
  EXPECT_DOUBLE_EQ(runtime.now(), before);
  EXPECT_EQ(fired, 0);
  EXPECT_EQ(frames, 3);
  EXPECT_EQ(polls, 3 + 120) << "replies still come in while suspended";

  runtime.sendSystemEvent(SystemEvent::Resume);
  runtime.advanceFrames(1);
  EXPECT_NEAR(runtime.now() - before, FrameClock::kFrameMs, 1e-9) << "no jump for the time away";
  // The timer had used 50 ms before the suspend. One frame and another 50 ms bring it to about 117
  // ms, past its 100.
  runtime.advance(50);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(events, (Log{"applicationSuspend", "applicationResume"}));
}

TEST_F(RuntimeTest, AdvanceWhileSuspendedReturns) {
  runtime.sendSystemEvent(SystemEvent::Suspend);
  const long long frames = runtime.frameCount();
  int polls = 0;
  runtime.addPoller([&] { ++polls; });
  runtime.advance(500);  // the clock stands still: this must not wait for it for ever
  EXPECT_EQ(runtime.frameCount(), frames);
  // 500 ms is 30 frames of a sixtieth of a second. They reach the pollers but are not added to
  // frameCount.
  EXPECT_EQ(polls, 30) << "the frames of the span still run";
  runtime.sendSystemEvent(SystemEvent::Resume);
  runtime.advance(100);
  EXPECT_EQ(runtime.frameCount(), frames + 6) << "no catching up for the suspended span";
}

TEST_F(RuntimeTest, ErrorsFromCallbacksReachTheHandlerAndTheLoopGoesOn) {
  Log errors;
  runtime.setErrorHandler([&](const std::string& e) { errors.push_back(e); });
  int after = 0;
  runtime.addFrameListener([] { throw std::runtime_error("listener broke"); });
  runtime.addFrameListener([&] { ++after; });
  runtime.timers().after(0, [] { throw std::logic_error("timer broke"); });
  // An int is not a std::exception and has no message, so it is reported as "unknown error".
  runtime.tweens().wait(0, [] { throw 42; });
  runtime.addPoller([] { throw std::runtime_error("poller broke"); });
  runtime.touches().addRuntimeListener(
      [](const TouchEvent&) -> bool { throw std::runtime_error("touch broke"); });
  runtime.queueTouch({});
  runtime.advanceFrames(1);
  EXPECT_EQ(errors, (Log{"touch broke", "timer broke", "unknown error", "listener broke", "poller broke"}));
  // The listener behind the throwing one still gets its call in the same frame.
  EXPECT_EQ(after, 1);
  runtime.advanceFrames(2);
  EXPECT_EQ(after, 3);
  // The touch, timer and wait happen once, so each of the two further frames adds two errors: 5 +
  // 4 = 9.
  EXPECT_EQ(errors.size(), 5u + 2 * 2) << "the broken listener and poller stay and keep failing";
}

TEST_F(RuntimeTest, WithoutAHandlerErrorsAreLogged) {
  runtime.addFrameListener([] { throw std::runtime_error("oops"); });
  runtime.advanceFrames(1);
  EXPECT_TRUE(capture.contains("Unhandled error: oops"));
}

// Timers due within one frame fire in the order they were made (see TimersTest).
TEST_F(RuntimeTest, AdvanceRunsEveryDueTimerInOrder) {
  Log fired;
  // ms is captured by value because the loop variable is gone by the time the timer fires.
  for (int ms : {2500, 100, 1000, 2480, 2501, 1})
    runtime.timers().after(ms, [&fired, ms] { fired.push_back(std::to_string(ms)); });
  runtime.tweens().wait(1500, [&] { fired.push_back("wait 1500"); });
  runtime.advance(2500);
  // Frame 149 ends at about 2483 ms and frame 150 at 2500, so 2480 fires a frame before 2500
  // although it was made later. 2501 has to wait for frame 151.
  EXPECT_EQ(fired, (Log{"1", "100", "1000", "wait 1500", "2480", "2500"}));
  EXPECT_EQ(runtime.frameCount(), 150);
  runtime.advance(1);
  EXPECT_EQ(fired.back(), "2501");
}

TEST_F(RuntimeTest, SystemListenersGetStartAndExit) {
  Log events;
  ListenerHandle listener =
      runtime.addSystemListener([&](SystemEvent e) { events.push_back(systemEventName(e)); });
  runtime.sendSystemEvent(SystemEvent::Start);
  // It also leaves no entry in the event list, so a listener can take each resume as the end of a
  // suspend.
  runtime.sendSystemEvent(SystemEvent::Resume);  // not suspended: nothing to resume
  runtime.sendSystemEvent(SystemEvent::Exit);
  listener.cancel();
  runtime.sendSystemEvent(SystemEvent::Start);
  EXPECT_EQ(events, (Log{"applicationStart", "applicationExit"}));
}

TEST_F(RuntimeTest, TreeQueriesOfTheHeadlessRuntime) {
  auto g = runtime.display().group(&runtime.stage());
  g->x = 100;
  auto r = runtime.display().rect(g.get(), 20, 30, 10, 10);
  r->name = "box";
  r->tag = "piece";
  ASSERT_EQ(runtime.find("box"), r.get());
  EXPECT_EQ(runtime.findAll("piece").size(), 1u);
  // The parent's offset is included: 100 + 20 = 120 across, 30 down.
  EXPECT_EQ(HeadlessRuntime::positionOf(*r), (Point{120, 30}));
  EXPECT_TRUE(HeadlessRuntime::isShown(*r));
  // Being shown depends on the alpha of the parents too; isVisible is untouched here.
  g->alpha = 0;
  EXPECT_FALSE(HeadlessRuntime::isShown(*r));
}

}  // namespace
}  // namespace hv
