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
  } else {
    next_ = now + step_;
  }
  ++frames_;
}

double FrameLimiter::measuredFps() const {
  const double seconds = double(SDL_GetPerformanceCounter() - start_) / double(frequency_);
  return seconds > 0 ? double(frames_) / seconds : 0;
}

}  // namespace hv
