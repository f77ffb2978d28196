#pragma once
// A line or paragraph of text in one font family and size. Embossed text draws a light edge
// below and a dark edge above the letters, like pressed lettering.
#include <string>

#include "platform/display/display_object.h"
#include "platform/display/font_metrics.h"

namespace hv {

enum class TextAlign { Left, Center, Right };

struct TextOptions {
  std::string text;
  std::string font;  // family name
  float fontSize = 24;
  float width = 0;  // > 0: wrap lines at this width
  TextAlign align = TextAlign::Center;
  bool embossed = false;
};

class Text : public DisplayObject {
 public:
  Text(TextOptions options, FontMetrics* metrics);

  const std::string& text() const { return options_.text; }
  void setText(std::string text);
  const TextOptions& options() const { return options_; }
  const std::string& font() const { return options_.font; }
  float fontSize() const { return options_.fontSize; }
  void setFontSize(float size);

  float width() const override;
  float height() const override;

  Color color{1, 1, 1, 1};
  // Emboss colours (used when the options ask for embossed text).
  Color highlight{1, 1, 1, 0.6f};
  Color shadow{0, 0, 0, 0.6f};

 private:
  void measure() const;
  TextOptions options_;
  FontMetrics* metrics_;
  mutable Size size_;
  mutable bool measured_ = false;
};

}  // namespace hv
