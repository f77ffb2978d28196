#pragma once
// Opens each font file once per pixel size and lays text out in lines, so measuring and drawing
// agree to the pixel. A family the resources do not know falls back to a system font (one log line).
// An open font is shared by every cache in the process (the text measurer's and the renderer's),
// each a few hundred KB; all use it on the thread that draws.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/geometry.h"

typedef struct _TTF_Font TTF_Font;

namespace hv {

class Resources;

class TtfFontCache {
 public:
  explicit TtfFontCache(const Resources& resources);
  ~TtfFontCache();
  TtfFontCache(const TtfFontCache&) = delete;
  TtfFontCache& operator=(const TtfFontCache&) = delete;

  // False when SDL_ttf could not start; then no font opens.
  bool isReady() const { return ready_; }
  // The font of `family` at `pixelSize`; null when neither it nor the fallback can be opened.
  TTF_Font* font(std::string_view family, int pixelSize);
  // The file used for `family`.
  std::filesystem::path fileFor(std::string_view family);

  // Lines of `text` as drawn: split at '\n' and, when wrapWidth > 0, at spaces so no line is wider
  // than wrapWidth (a single longer word keeps a line of its own).
  static std::vector<std::string> lines(TTF_Font* font, std::string_view text, int wrapWidth);
  // Size of those lines: the widest line, and line skips plus one font height.
  static Size measureLines(TTF_Font* font, const std::vector<std::string>& lines);
  static int lineWidth(TTF_Font* font, const std::string& line);

  // The first system font found; empty when none is installed.
  static std::filesystem::path defaultFontFile();

 private:
  const Resources& resources_;
  bool ready_ = false;
  std::map<std::pair<std::string, int>, std::shared_ptr<TTF_Font>> fonts_;  // null: would not open
  std::map<std::string, std::filesystem::path, std::less<>> families_;
  bool loggedFallback_ = false;
};

}  // namespace hv
