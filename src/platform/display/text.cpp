/*
 * Measures text lazily: setters mark the cached size stale, and width() or height() measures again
 * when next asked. Without font metrics, an estimate from character counts stands in.
 */
#include "platform/display/text.h"

#include <algorithm>

namespace hv {

Size ApproximateFontMetrics::measure(std::string_view, float size, std::string_view text, float wrapWidth) {
  std::size_t longest = 0, current = 0, lines = 1;
  for (char c : text) {
    if (c == '\n') {
      longest = std::max(longest, current);
      current = 0;
      // Starts from 1, so empty text still has the height of one line.
      ++lines;
    } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
      // UTF-8 continuation bytes are skipped, so an accented letter counts once.
      ++current;
    }
  }
  longest = std::max(longest, current);
  float w = float(longest) * size * 0.55f;
  if (wrapWidth > 0 && w > wrapWidth) {
    // Five characters at size 20 come to 55 wide; wrapped at 40 they make 2 lines, 48 high.
    lines += std::size_t(w / wrapWidth);
    w = wrapWidth;
  }
  return {w, float(lines) * size * 1.2f};
}

Text::Text(TextOptions options, FontMetrics* metrics)
    : DisplayObject(Type::Text), options_(std::move(options)), metrics_(metrics) {}

void Text::setText(std::string text) {
  if (text == options_.text) return;
  options_.text = std::move(text);
  measured_ = false;
}

void Text::setFontSize(float size) {
  options_.fontSize = size;
  measured_ = false;
}

void Text::measure() const {
  if (measured_) return;
  static ApproximateFontMetrics fallback;
  FontMetrics* m = metrics_ ? metrics_ : &fallback;
  size_ = m->measure(options_.font, options_.fontSize, options_.text, options_.width);
  // A set width is the object's width even when the text is narrower.
  if (options_.width > 0) size_.width = options_.width;
  measured_ = true;
}

float Text::width() const {
  measure();
  return size_.width;
}

float Text::height() const {
  measure();
  return size_.height;
}

}  // namespace hv
