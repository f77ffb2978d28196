#include "platform/device_clock.h"

#include <gtest/gtest.h>

#include <ctime>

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

TEST(DeviceClock, SystemClockGivesUnixSeconds) {
  SystemDeviceClock clock;
  const std::int64_t before = std::time(nullptr);
  const std::int64_t now = clock.now();
  const std::int64_t after = std::time(nullptr);
  EXPECT_LE(before, now);
  EXPECT_LE(now, after);
}

}  // namespace
}  // namespace hv
