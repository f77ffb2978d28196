// Scoped handles stop what an owner started when the owner goes, whether it forgot its teardown
// or its constructor threw halfway; explicit cancel, replacing and releasing still work.
#include "platform/scoped.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/headless_runtime.h"

namespace hv {
namespace {

// One kind of thing an owner can start on the runtime, and how to count and provoke it.
struct Kind {
  std::string name;
  std::function<void(HeadlessRuntime&, std::vector<ScopedTimer>&, std::vector<ScopedTween>&,
                     std::vector<ScopedListener>&, int& calls)>
      start;
  std::function<int(HeadlessRuntime&)> count;
};

std::vector<Kind> kinds() {
  return {
      {"timer",
       [](HeadlessRuntime& rt, auto& timers, auto&, auto&, int& calls) {
         timers.emplace_back(rt.timers().every(1, [&calls](int) { ++calls; }));
       },
       [](HeadlessRuntime& rt) { return rt.timers().activeCount(); }},
      {"tween",
       [](HeadlessRuntime& rt, auto&, auto& tweens, auto&, int& calls) {
         tweens.emplace_back(rt.tweens().value(0, 1, {.time = 1000}, [&calls](float) { ++calls; }));
       },
       [](HeadlessRuntime& rt) { return rt.tweens().activeCount(); }},
      {"frame listener",
       [](HeadlessRuntime& rt, auto&, auto&, auto& listeners, int& calls) {
         listeners.emplace_back(rt.addFrameListener([&calls] { ++calls; }));
       },
       [](HeadlessRuntime& rt) { return rt.frameListenerCount(); }},
      {"frame-start listener",
       [](HeadlessRuntime& rt, auto&, auto&, auto& listeners, int& calls) {
         listeners.emplace_back(rt.addFrameStartListener([&calls] { ++calls; }));
       },
       [](HeadlessRuntime& rt) { return rt.frameStartListenerCount(); }},
      {"poller",
       [](HeadlessRuntime& rt, auto&, auto&, auto& listeners, int& calls) {
         listeners.emplace_back(rt.addPoller([&calls] { ++calls; }));
       },
       [](HeadlessRuntime& rt) { return rt.pollerCount(); }},
      {"system listener",
       [](HeadlessRuntime& rt, auto&, auto&, auto& listeners, int& calls) {
         listeners.emplace_back(rt.addSystemListener([&calls](SystemEvent) { ++calls; }));
       },
       [](HeadlessRuntime& rt) { return rt.systemListenerCount(); }},
      {"touch listener",
       [](HeadlessRuntime& rt, auto&, auto&, auto& listeners, int& calls) {
         listeners.emplace_back(rt.touches().addRuntimeListener([&calls](const TouchEvent&) {
           ++calls;
           return true;
         }));
       },
       [](HeadlessRuntime& rt) { return rt.touches().runtimeListenerCount(); }},
  };
}

// An owner that starts one thing of a kind and has no teardown at all.
struct Owner {
  Owner(HeadlessRuntime& rt, const Kind& kind, bool throwAfterStarting) {
    kind.start(rt, timers, tweens, listeners, calls);
    if (throwAfterStarting) throw std::runtime_error("building failed halfway");
  }
  std::vector<ScopedTimer> timers;
  std::vector<ScopedTween> tweens;
  std::vector<ScopedListener> listeners;
  int calls = 0;
};

// Everything that could call a started thing: frames, a touch, a system event.
void provoke(HeadlessRuntime& rt) {
  rt.tap(10, 10);
  rt.sendSystemEvent(SystemEvent::Start);
  rt.advanceFrames(3);
}

TEST(ScopedHandlesTest, AnOwnerDestroyedWithoutTeardownLeavesNothingRunning) {
  for (const auto& kind : kinds()) {
    HeadlessRuntime rt;
    int callsAfter = 0;
    {
      Owner owner(rt, kind, false);
      provoke(rt);
      EXPECT_GT(owner.calls, 0) << kind.name << " runs while its owner lives";
      EXPECT_EQ(kind.count(rt), 1) << kind.name;
      callsAfter = owner.calls;
    }
    EXPECT_EQ(kind.count(rt), 0) << kind.name;
    // Its callback refers to the owner's counter, which is gone: a call now would be caught by ASan.
    provoke(rt);
    EXPECT_EQ(kind.count(rt), 0) << kind.name;
    EXPECT_GT(callsAfter, 0) << kind.name;
  }
}

TEST(ScopedHandlesTest, AConstructorThatThrowsHalfwayLeavesNothingRunning) {
  for (const auto& kind : kinds()) {
    HeadlessRuntime rt;
    EXPECT_THROW(Owner(rt, kind, true), std::runtime_error) << kind.name;
    EXPECT_EQ(kind.count(rt), 0) << kind.name;
    provoke(rt);
  }
}

TEST(ScopedHandlesTest, ExplicitCancelReplacingAndReleasing) {
  HeadlessRuntime rt;
  int first = 0, second = 0;
  {
    ScopedTimer timer = rt.timers().every(1, [&](int) { ++first; });
    timer.cancel();
    rt.advanceFrames(2);
    EXPECT_EQ(first, 0) << "cancel stops it at once";
    EXPECT_FALSE(timer.isActive());

    timer = rt.timers().every(1, [&](int) { ++first; });
    timer = rt.timers().every(1, [&](int) { ++second; });
    rt.advanceFrames(2);
    EXPECT_EQ(first, 0) << "a replaced handle is cancelled: nobody could stop it any more";
    EXPECT_EQ(second, 2);

    ScopedTimer moved = std::move(timer);
    EXPECT_TRUE(moved.isActive());
    EXPECT_EQ(rt.timers().activeCount(), 1) << "moving hands ownership on without stopping it";
  }
  EXPECT_EQ(rt.timers().activeCount(), 0);

  TimerHandle kept;
  {
    ScopedTimer timer = rt.timers().every(1, [&](int) { ++first; });
    kept = timer.release();
  }
  rt.advanceFrames(2);
  EXPECT_EQ(first, 2) << "a released handle keeps running";
  kept.cancel();
  EXPECT_EQ(rt.timers().activeCount(), 0);
}

TEST(ScopedHandlesTest, HandlesMayOutliveTheRuntime) {
  ScopedTimer timer;
  ScopedTween tween;
  ScopedListener listener;
  {
    HeadlessRuntime rt;
    timer = rt.timers().after(1000, [] {});
    tween = rt.tweens().wait(1000, [] {});
    listener = rt.addFrameListener([] {});
  }
  EXPECT_FALSE(timer.isActive());
  EXPECT_FALSE(tween.isActive());
  EXPECT_FALSE(listener.isActive());
  listener.cancel();  // and their destructors cancel nothing that is gone
}

}  // namespace
}  // namespace hv
