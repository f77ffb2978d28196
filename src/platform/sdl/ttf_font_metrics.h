#pragma once
// Measures text with the real fonts (SDL_ttf), without rasterising anything. Fonts that cannot be
// opened are measured roughly, so layouts never fail.
#include "platform/display/font_metrics.h"
#include "platform/sdl/ttf_font_cache.h"

namespace hv {

class TtfFontMetrics : public FontMetrics {
 public:
  explicit TtfFontMetrics(const Resources& resources) : fonts_(resources) {}
  Size measure(std::string_view family, float size, std::string_view text, float wrapWidth) override;

 private:
  TtfFontCache fonts_;
  ApproximateFontMetrics rough_;
};

}  // namespace hv
