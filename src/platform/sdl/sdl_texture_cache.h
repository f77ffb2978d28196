#pragma once
// Textures of pictures, kept per file (and per filter or mask use) and freed when no frame has
// drawn them for a while. Decoded pictures stay a few frames too, so filtering several frames of
// one sheet decodes it once.
#include <SDL.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/display/display_object.h"
#include "platform/display/image_source.h"

namespace hv {

struct TextureRegion {
  SDL_Texture* texture = nullptr;
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

class SdlTextureCache {
 public:
  // Textures not drawn for this many frames are freed.
  static constexpr long long kKeepFrames = 600;

  explicit SdlTextureCache(SDL_Renderer* renderer);
  ~SdlTextureCache();
  SdlTextureCache(const SdlTextureCache&) = delete;
  SdlTextureCache& operator=(const SdlTextureCache&) = delete;

  // The picture of `source` with `effect` applied; the placeholder checker when it has no pixels.
  TextureRegion image(const ImageSource& source, const FillEffect& effect);
  // The mask picture as white with its luminance as alpha; none when it cannot be read.
  std::optional<TextureRegion> mask(const ImageSource& source);
  // A soft round dot for particles that name no texture.
  TextureRegion softDot();
  TextureRegion placeholder();

  // Counts a frame and frees what has gone unused.
  void endFrame();
  int textureCount() const { return int(entries_.size()); }

 private:
  struct Entry {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    long long lastUsed = 0;
    std::weak_ptr<const PixelBuffer> pixels;  // Kind::Pixels: gone with its buffer
    bool watchesPixels = false;
  };
  struct Decoded {
    SDL_Surface* surface = nullptr;  // RGBA32
    long long lastUsed = 0;
  };
  TextureRegion regionOf(Entry& e, const ImageSource& source, bool wholeTexture);
  Entry* find(const std::string& key);
  Entry& add(const std::string& key, SDL_Texture* texture);
  SDL_Surface* decoded(const std::string& path);
  // A copy of the source's region as RGBA32 pixels; null when unreadable.
  SDL_Surface* copyRegion(const ImageSource& source);
  SDL_Texture* fromSurface(SDL_Surface* surface);
  void logOnce(const std::string& path, const char* error);

  SDL_Renderer* renderer_;
  std::map<std::string, Entry> entries_;
  std::map<std::string, Decoded> decoded_;
  std::map<std::string, bool> failed_;
  long long frame_ = 0;
};

}  // namespace hv
