/*
 * Reads the system wall clock, cut down to whole seconds.
 */
#include "platform/device_clock.h"

#include <chrono>

namespace hv {

std::int64_t SystemDeviceClock::now() const {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace hv
