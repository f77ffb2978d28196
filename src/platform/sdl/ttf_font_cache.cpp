/*
 * Finds a font file for a family name, opens it at a pixel size, and breaks and measures text with
 * it. font() goes through fileFor(), then this cache's fonts_, then a table shared by the whole
 * process, so caches that want the same file and size share one open font. The pointers it returns
 * belong to the cache and must not be used after it is gone.
 */
#include "platform/sdl/ttf_font_cache.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/display/resources.h"
#include "platform/log.h"

namespace hv {
namespace fs = std::filesystem;
namespace {

using FontKey = std::pair<std::string, int>;

// The fonts open in the process, by file and pixel size; each closes with its last holder.
std::shared_ptr<TTF_Font> openShared(const FontKey& key) {
  static std::mutex mutex;
  static std::map<FontKey, std::weak_ptr<TTF_Font>> open;
  const std::lock_guard lock(mutex);
  // Dead entries go first: they would pile up, and emplace() below would leave an old entry in
  // place instead of storing the reopened font.
  std::erase_if(open, [](const auto& entry) { return entry.second.expired(); });
  if (auto it = open.find(key); it != open.end()) return it->second.lock();
  TTF_Font* font = TTF_OpenFont(key.first.c_str(), key.second);
  if (!font) return nullptr;
  std::shared_ptr<TTF_Font> shared(font, TTF_CloseFont);
  open.emplace(key, shared);
  return shared;
}

}  // namespace

TtfFontCache::TtfFontCache(const Resources& resources) : resources_(resources) {
  ready_ = TTF_Init() == 0;
  if (!ready_) log::line("Text: SDL_ttf cannot start: {}", TTF_GetError());
}

TtfFontCache::~TtfFontCache() {
  fonts_.clear();  // before SDL_ttf's count of users drops
  if (ready_) TTF_Quit();
}

fs::path TtfFontCache::defaultFontFile() {
  static const char* const candidates[] = {
      "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
      "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
      "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf",
      "/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf",
  };
  std::error_code ec;
  for (const char* c : candidates) {
    // With an error code, a path that cannot be examined counts as missing instead of throwing.
    if (fs::exists(c, ec)) return c;
  }
  return {};
}

fs::path TtfFontCache::fileFor(std::string_view family) {
  if (auto it = families_.find(family); it != families_.end()) return it->second;
  fs::path file;
  if (auto known = resources_.font(family)) file = *known;
  std::error_code ec;
  if (file.empty() || !fs::exists(file, ec)) {
    const fs::path fallback = defaultFontFile();
    // Logged once for the cache, not for each family; later families without a file fall back
    // silently.
    if (!loggedFallback_) {
      log::line("Text: no font file for family \"{}\", using {}", family, fallback.string());
      loggedFallback_ = true;
    }
    file = fallback;
  }
  // The fallback is remembered as well, even an empty path, so a font file that appears later is
  // not noticed.
  families_.emplace(std::string(family), file);
  return file;
}

TTF_Font* TtfFontCache::font(std::string_view family, int pixelSize) {
  if (!ready_) return nullptr;
  pixelSize = std::max(1, pixelSize);
  const fs::path file = fileFor(family);
  if (file.empty()) return nullptr;
  FontKey key{file.string(), pixelSize};
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second.get();
  std::shared_ptr<TTF_Font> f = openShared(key);
  if (!f) log::line("Text: cannot open font {}: {}", file.string(), TTF_GetError());
  // A failed open is stored as null, so it is logged once and not tried again for this file and
  // size.
  return fonts_.emplace(std::move(key), std::move(f)).first->second.get();
}

int TtfFontCache::lineWidth(TTF_Font* font, const std::string& line) {
  if (line.empty()) return 0;
  int w = 0, h = 0;
  if (TTF_SizeUTF8(font, line.c_str(), &w, &h) != 0) return 0;
  return w;
}

std::vector<std::string> TtfFontCache::lines(TTF_Font* font, std::string_view text, int wrapWidth) {
  std::vector<std::string> out;
  std::size_t start = 0;
  // Each newline starts another line, so empty text gives one empty line and "a\n" gives "a" and
  // an empty one.
  while (true) {
    const std::size_t end = text.find('\n', start);
    const std::string_view paragraph =
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (wrapWidth <= 0) {
      out.emplace_back(paragraph);
    } else {
      std::string current;
      std::size_t pos = 0;
      // Tells "no word yet" from an empty first word, which keeps a leading space in the line.
      bool any = false;
      // The <= gives an empty paragraph its one pass and lets a trailing space through as an empty
      // last word.
      while (pos <= paragraph.size()) {
        std::size_t space = paragraph.find(' ', pos);
        if (space == std::string_view::npos) space = paragraph.size();
        const std::string_view word = paragraph.substr(pos, space - pos);
        std::string candidate =
            current.empty() && !any ? std::string(word) : current + " " + std::string(word);
        // At 10 pixels a character and a width of 50, "ab cd ef" breaks into "ab cd" (exactly 50)
        // and "ef". A single word wider than the limit is not split and overflows.
        if (any && lineWidth(font, candidate) > wrapWidth) {
          out.push_back(current);
          current = std::string(word);
        } else {
          current = std::move(candidate);
        }
        any = true;
        pos = space + 1;
      }
      out.push_back(current);
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return out;
}

Size TtfFontCache::measureLines(TTF_Font* font, const std::vector<std::string>& lines) {
  int widest = 0;
  for (const auto& l : lines) widest = std::max(widest, lineWidth(font, l));
  const int count = std::max<int>(1, int(lines.size()));
  // The last line counts its full height instead of a line skip: 3 lines with a skip of 24 and a
  // height of 22 take 2 * 24 + 22 = 70. No lines measure as one.
  const float height = float((count - 1) * TTF_FontLineSkip(font) + TTF_FontHeight(font));
  return {float(widest), height};
}

}  // namespace hv
