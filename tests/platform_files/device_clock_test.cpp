#include "platform/device_clock.h"

#include <gtest/gtest.h>

#include <sys/time.h>

#include <cstdint>

namespace hv {
namespace {

TEST(DeviceClock, ManualClockIsSetAndAdvancedInWholeSeconds) {
  ManualDeviceClock clock(1'700'000'000);
  const DeviceClock& device = clock;
  EXPECT_EQ(device.now(), 1'700'000'000);
  clock.advance(2400);
  EXPECT_EQ(device.now(), 1'700'002'400);
  clock.set(42);
  EXPECT_EQ(device.now(), 42);
  clock.advance(-2);
  EXPECT_EQ(device.now(), 40);
}

// std::time reads the kernel's coarse clock, which can lag the precise one by a tick and so still
// name the second before just after it has turned: the bounds come from the precise clock.
std::int64_t preciseUnixSeconds() {
  timeval now{};
  gettimeofday(&now, nullptr);
  return now.tv_sec;
}

TEST(DeviceClock, SystemClockGivesUnixSeconds) {
  SystemDeviceClock clock;
  const std::int64_t before = preciseUnixSeconds();
  const std::int64_t now = clock.now();
  const std::int64_t after = preciseUnixSeconds();
  EXPECT_LE(before, now);
  EXPECT_LE(now, after);
}

}  // namespace
}  // namespace hv
