/*
 * Checks that timers fire on the right frame of a headless runtime, whose clock the tests advance
 * by frames or by milliseconds. The fixture takes its timers and its frame count from one runtime,
 * so a callback can note the frame it ran on and a test can compare that with the due time. Time
 * moves in whole frames, so a timer due between two of them is served by the later one. The tests
 * go from single and repeating timers to pausing, cancelling, nesting and callbacks that throw.
 */
#include "platform/anim/timers.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/headless_runtime.h"
#include "platform/log.h"

namespace hv {
namespace {

// Timers on the headless runtime's frames (1000/60 ms each).
class TimersTest : public ::testing::Test {
 protected:
  Timers& timers() { return runtime.timers(); }
  long long frame() const { return runtime.frameCount(); }
  HeadlessRuntime runtime;
};

TEST_F(TimersTest, OneShotFiresOnTheFirstFrameAtOrAfterItsTime) {
  struct Case {
    double ms;
    long long frame;
  };
  // Frame n comes at n * 16.67 ms: 16 is due by frame 1, 17 has to wait for frame 2 at 33.3, and
  // 50 falls on frame 3. A delay of 0 still waits for the first frame.
  const Case cases[] = {{0, 1}, {16, 1}, {17, 2}, {40, 3}, {50, 3}, {100, 6}, {1000, 60}};
  for (const auto& c : cases) {
    HeadlessRuntime rt;
    long long firedAt = -1;
    int fired = 0;
    rt.timers().after(c.ms, [&] {
      firedAt = rt.frameCount();
      ++fired;
    });
    // Thirty frames past the due one leave room for a wrong second call, which would raise `fired`
    // to 2.
    rt.advanceFrames(int(c.frame) + 30);
    EXPECT_EQ(firedAt, c.frame) << c.ms << " ms";
    EXPECT_EQ(fired, 1) << c.ms << " ms";
  }
}

TEST_F(TimersTest, RepeatingTimerRunsItsIterationsAndStops) {
  std::vector<std::pair<int, long long>> calls;
  auto handle = timers().every(
      100, [&](int count) { calls.emplace_back(count, frame()); }, 3);
  runtime.advance(1000);
  EXPECT_EQ(calls, (std::vector<std::pair<int, long long>>{{1, 6}, {2, 12}, {3, 18}}));
  EXPECT_FALSE(handle.isActive());
  EXPECT_EQ(timers().activeCount(), 0);
}

TEST_F(TimersTest, RepeatingTimerWithoutIterationsRunsForEver) {
  int count = 0;
  auto handle = timers().every(100, [&](int n) { count = n; });
  runtime.advance(10000);
  EXPECT_EQ(count, 100);
  EXPECT_TRUE(handle.isActive());
}

TEST_F(TimersTest, RepeatsCountFromWhenTheyWereDueNotWhenTheyRan) {
  // 40 ms periods on 16.7 ms frames: due 40, 80, 120 ... ran at 50, 83.3, 133.3 ...
  std::vector<long long> frames;
  timers().every(
      40, [&](int) { frames.push_back(frame()); }, 5);
  runtime.advance(1000);
  EXPECT_EQ(frames, (std::vector<long long>{3, 5, 8, 10, 12}));
}

// One call a frame is made, however many periods went by: ten frames last 167 ms but give 10
// calls, and the next 1000 ms add 60 more.
TEST_F(TimersTest, OneMillisecondRepeatFiresOncePerFrame) {
  int count = 0;
  timers().every(1, [&](int) { ++count; });
  runtime.advanceFrames(10);
  EXPECT_EQ(count, 10);
  runtime.advance(1000);
  EXPECT_EQ(count, 70);
}

TEST_F(TimersTest, PauseAndResumeKeepTheTimeLeft) {
  bool fired = false;
  auto handle = timers().after(100, [&] { fired = true; });
  runtime.advance(50);  // 3 frames: 50 ms gone, 50 left
  handle.pause();
  EXPECT_TRUE(handle.isPaused());
  runtime.advance(1000);
  EXPECT_FALSE(fired);
  const double resumedAt = runtime.now();
  handle.resume();
  EXPECT_FALSE(handle.isPaused());
  runtime.advanceFrames(2);
  EXPECT_FALSE(fired) << "33 of the 50 ms left";
  runtime.advanceFrames(1);
  EXPECT_TRUE(fired);
  EXPECT_NEAR(runtime.now() - resumedAt, 50, 1e-6);
}

TEST_F(TimersTest, PauseAllAndResumeAllHoldEveryTimer) {
  int a = 0, b = 0;
  timers().after(100, [&] { ++a; });
  timers().every(50, [&](int) { ++b; });
  timers().pauseAll();
  runtime.advance(500);
  EXPECT_EQ(a + b, 0);
  timers().resumeAll();
  runtime.advance(100);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
}

TEST_F(TimersTest, CancelStopsForGood) {
  int count = 0;
  auto handle = timers().every(50, [&](int) { ++count; });
  runtime.advance(100);
  handle.cancel();
  handle.resume();  // no way back
  runtime.advance(500);
  EXPECT_EQ(count, 2);
  EXPECT_FALSE(handle.isActive());
}

TEST_F(TimersTest, TimerCancellingItself) {
  int count = 0;
  // Declared before the timer is made, so the callback can capture it by reference and find the
  // assigned handle when it runs in a later frame.
  TimerHandle handle;
  handle = timers().every(10, [&](int n) {
    ++count;
    if (n == 3) handle.cancel();
  });
  runtime.advance(1000);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(timers().activeCount(), 0);
}

TEST_F(TimersTest, TimersMadeInsideACallbackStartFromThen) {
  std::vector<std::pair<std::string, long long>> calls;
  timers().after(100, [&] {
    calls.emplace_back("outer", frame());
    // Even a delay of 0 waits for the next frame, 7: the frame that runs `outer` does not run this
    // one too.
    timers().after(0, [&] { calls.emplace_back("inner now", frame()); });
    timers().after(100, [&] { calls.emplace_back("inner later", frame()); });
  });
  runtime.advance(1000);
  EXPECT_EQ(calls, (std::vector<std::pair<std::string, long long>>{
                       {"outer", 6}, {"inner now", 7}, {"inner later", 12}}));
}

TEST_F(TimersTest, DueTogetherFireInTheOrderTheyWereMade) {
  std::vector<int> order;
  for (int i = 0; i < 5; ++i) timers().after(100, [&order, i] { order.push_back(i); });
  runtime.advance(200);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(TimersTest, ThrowingTimerReachesTheErrorHandlerAndTheOthersRun) {
  std::vector<std::string> errors;
  runtime.setErrorHandler([&](const std::string& e) { errors.push_back(e); });
  int others = 0;
  timers().after(50, [] { throw std::runtime_error("timer broke"); });
  timers().after(50, [&] { ++others; });
  timers().every(50, [&](int) { ++others; });
  runtime.advance(200);
  EXPECT_EQ(errors, (std::vector<std::string>{"timer broke"}));
  // One call from the one-shot and four from the repeat, at 50, 100, 150 and 200 ms; the throw on
  // the same frame costs neither of them a call.
  EXPECT_EQ(others, 1 + 4);
}

}  // namespace
}  // namespace hv
