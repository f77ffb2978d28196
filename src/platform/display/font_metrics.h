#pragma once
// Measures text without drawing it, so layouts work in runs that draw nothing.
#include <string_view>

#include "platform/geometry.h"

namespace hv {

class FontMetrics {
 public:
  virtual ~FontMetrics() = default;
  // Size of `text` in `family` at `size` units; `wrapWidth` > 0 wraps lines at that width.
  virtual Size measure(std::string_view family, float size, std::string_view text, float wrapWidth) = 0;
};

// A rough measure for tests and for fonts that cannot be opened: 0.55 em per character, 1.2 em lines.
class ApproximateFontMetrics : public FontMetrics {
 public:
  Size measure(std::string_view family, float size, std::string_view text, float wrapWidth) override;
};

}  // namespace hv
