#pragma once
// Rendered texts as white textures (tinted when drawn), keyed by font file, size, wrap width,
// alignment and text, freed when no frame has drawn them for a while, or, the least recently drawn
// first, when they hold more than kMaxBytes: a text that changes every frame (a score counting up)
// makes a texture a frame, and the old values are worth nothing. What a frame draws stays, however
// much it is, so the cap only bounds the stale.
#include <SDL.h>

#include <map>
#include <optional>
#include <string>

#include "platform/display/text.h"
#include "platform/sdl/ttf_font_cache.h"

namespace hv {

class SdlTextCache {
 public:
  static constexpr long long kKeepFrames = 300;
  static constexpr std::size_t kMaxBytes = std::size_t(2) << 20;

  SdlTextCache(SDL_Renderer* renderer, const Resources& resources);
  ~SdlTextCache();
  SdlTextCache(const SdlTextCache&) = delete;
  SdlTextCache& operator=(const SdlTextCache&) = delete;

  struct Rendered {
    SDL_Texture* texture = nullptr;
    float width = 0, height = 0;  // content units
  };
  // None for empty text or when no font opens.
  std::optional<Rendered> render(const Text& text);

  // Counts a frame and frees what has gone unused; the bytes of the textures freed.
  std::size_t endFrame();
  // The scene on screen has been replaced: the texts the next frame does not draw go at its end.
  void sceneChanged() { sceneChanged_ = true; }
  int textureCount() const { return int(entries_.size()); }
  std::size_t bytes() const { return bytes_; }

 private:
  struct Entry {
    Rendered rendered;
    long long lastUsed = 0;
    std::size_t bytes = 0;
  };
  SDL_Surface* rasterise(TTF_Font* font, const std::vector<std::string>& lines, TextAlign align);

  SDL_Renderer* renderer_;
  TtfFontCache fonts_;
  std::map<std::string, Entry> entries_;
  long long frame_ = 0;
  bool sceneChanged_ = false;
  std::size_t bytes_ = 0;
};

}  // namespace hv
