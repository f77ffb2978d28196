/*
 * Rewrites RGBA bytes in place, computing in float and rounding back through clampByte(); the grey
 * mix and the mask conversion share one luma().
 */
#include "platform/sdl/pixel_filters.h"

#include <algorithm>
#include <cmath>

namespace hv::pixels {
namespace {
std::uint8_t clampByte(float v) {
  return std::uint8_t(std::clamp(std::lround(v), 0L, 255L));
}
float luma(const std::uint8_t* p) {
  return 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2];
}
}  // namespace

void applyFillEffect(std::uint8_t* rgba, std::size_t count, const FillEffect& effect) {
  using Kind = FillEffect::Kind;
  if (effect.kind == Kind::None) return;
  const float mix = effect.kind == Kind::Greyscale ? 1.f : std::clamp(effect.intensity, 0.f, 1.f);
  const float gain = std::exp2(effect.exposure);
  for (std::size_t i = 0; i < count; ++i) {
    std::uint8_t* p = rgba + i * 4;
    if (effect.kind == Kind::Exposure) {
      for (int c = 0; c < 3; ++c) p[c] = clampByte(p[c] * gain);
    } else {
      // Taken before the loop overwrites the channels. With a grey of 100 and a mix of 0.5, a
      // channel of 200 becomes 150.
      const float y = luma(p);
      for (int c = 0; c < 3; ++c) p[c] = clampByte(p[c] + (y - p[c]) * mix);
    }
  }
}

void luminanceToAlpha(std::uint8_t* rgba, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    std::uint8_t* p = rgba + i * 4;
    // Alpha has to come first, since the next line wipes out the colours it is computed from.
    p[3] = clampByte(luma(p) * p[3] / 255.f);
    p[0] = p[1] = p[2] = 255;
  }
}

void unpremultiply(std::uint8_t* rgba, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    std::uint8_t* p = rgba + i * 4;
    // Alpha 0 would divide by zero, and 255 would change nothing.
    if (p[3] == 0 || p[3] == 255) continue;
    for (int c = 0; c < 3; ++c) p[c] = clampByte(std::min(255.f, p[c] * 255.f / p[3]));
  }
}

}  // namespace hv::pixels
