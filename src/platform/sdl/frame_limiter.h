#pragma once
// Holds the window's loop to 60 frames a second with SDL_Delay (vsync does not hold everywhere):
// each frame is due 1/60 s after the last one was due; after a stall of a frame or more the
// schedule starts afresh instead of rushing frames out. Also measures the rate reached.
#include <cstdint>

namespace hv {

class FrameLimiter {
 public:
  explicit FrameLimiter(double fps = 60);
  // Sleeps until the next frame is due.
  void wait();
  // Frames per second over the frames waited for so far.
  double measuredFps() const;
  // The same from the second second on, once the first pictures are loaded; 0 before.
  double settledFps() const;
  static constexpr long long kSettleFrames = 60;
  long long frames() const { return frames_; }

 private:
  std::uint64_t frequency_;
  std::uint64_t step_;
  std::uint64_t next_;
  std::uint64_t start_;
  std::uint64_t settled_ = 0;
  long long frames_ = 0;
};

}  // namespace hv
