#include "platform/sdl/ttf_font_metrics.h"

#include <cmath>

namespace hv {

Size TtfFontMetrics::measure(std::string_view family, float size, std::string_view text, float wrapWidth) {
  const int pixels = std::max(1, int(std::lround(size)));
  TTF_Font* font = fonts_.font(family, pixels);
  if (!font) return rough_.measure(family, size, text, wrapWidth);
  // Fonts open at whole pixel sizes; a fractional size is that layout scaled.
  const float scale = size / float(pixels);
  const int wrap = wrapWidth > 0 ? std::max(1, int(std::floor(wrapWidth / scale))) : 0;
  const Size s = TtfFontCache::measureLines(font, TtfFontCache::lines(font, text, wrap));
  return {s.width * scale, s.height * scale};
}

}  // namespace hv
