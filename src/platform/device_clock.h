#pragma once
// The device clock: wall time in whole seconds of Unix time, for the times the player record,
// gifts and notifications keep. Animations never read it; they run on the frame clock.
//
//   SystemDeviceClock  the real clock
//   ManualDeviceClock  a clock that tests set and advance to exact seconds
#include <cstdint>

namespace hv {

class DeviceClock {
 public:
  virtual ~DeviceClock() = default;
  virtual std::int64_t now() const = 0;
};

class SystemDeviceClock final : public DeviceClock {
 public:
  std::int64_t now() const override;
};

class ManualDeviceClock final : public DeviceClock {
 public:
  explicit ManualDeviceClock(std::int64_t start = 0) : now_(start) {}

  std::int64_t now() const override { return now_; }
  void set(std::int64_t time) { now_ = time; }
  void advance(std::int64_t seconds) { now_ += seconds; }

 private:
  std::int64_t now_;
};

}  // namespace hv
