#include "platform/sdl/frame_limiter.h"

#include <SDL.h>

namespace hv {

FrameLimiter::FrameLimiter(double fps)
    : frequency_(SDL_GetPerformanceFrequency()),
      step_(std::uint64_t(double(frequency_) / fps)),
      next_(SDL_GetPerformanceCounter() + step_),
      start_(SDL_GetPerformanceCounter()) {}

void FrameLimiter::wait() {
  std::uint64_t now = SDL_GetPerformanceCounter();
  if (now < next_) {
    // Sleep whole milliseconds, then spin the last one: SDL_Delay may oversleep by a millisecond.
    const std::uint64_t ms = (next_ - now) * 1000 / frequency_;
    if (ms > 1) SDL_Delay(Uint32(ms - 1));
    while ((now = SDL_GetPerformanceCounter()) < next_) {
    }
    next_ += step_;
  } else if (now - next_ < step_) {
    // A little late: the next frame comes a little sooner, so the rate holds.
    next_ += step_;
  } else {
    // A frame or more behind: start afresh rather than rush frames out.
    next_ = now + step_;
  }
  if (frames_ == 0) start_ = now;
  if (frames_ == kSettleFrames) settled_ = now;
  ++frames_;
}

double FrameLimiter::settledFps() const {
  if (frames_ <= kSettleFrames + 1) return 0;
  const double seconds = double(SDL_GetPerformanceCounter() - settled_) / double(frequency_);
  return seconds > 0 ? double(frames_ - 1 - kSettleFrames) / seconds : 0;
}

double FrameLimiter::measuredFps() const {
  // Counted from the end of the first frame, which also loads the first pictures.
  const double seconds = double(SDL_GetPerformanceCounter() - start_) / double(frequency_);
  return seconds > 0 && frames_ > 1 ? double(frames_ - 1) / seconds : 0;
}

}  // namespace hv
