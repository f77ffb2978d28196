#pragma once
// The frame clock: milliseconds since the runtime started, advanced once a frame by the main loop
// (or by a test). It is the only time source of tweens, timers and sprites.

namespace hv {

struct FrameClock {
  static constexpr double kFrameMs = 1000.0 / 60.0;
  double now = 0;
  long long frame = 0;
};

}  // namespace hv
