#pragma once
// Holds the window's loop to 60 frames a second with SDL_Delay (vsync does not hold everywhere):
// each frame is due 1/60 s after the last one was due; a late frame is not caught up. Also
// measures the rate actually reached.
#include <cstdint>

namespace hv {

class FrameLimiter {
 public:
  explicit FrameLimiter(double fps = 60);
  // Sleeps until the next frame is due.
  void wait();
  // Frames per second over the frames waited for so far.
  double measuredFps() const;
  long long frames() const { return frames_; }

 private:
  std::uint64_t frequency_;
  std::uint64_t step_;
  std::uint64_t next_;
  std::uint64_t start_;
  long long frames_ = 0;
};

}  // namespace hv
