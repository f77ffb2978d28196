#include <SDL.h>
#include <SDL_image.h>

#include "platform/display/renderer.h"
#include "platform/log.h"

namespace hv {

namespace {

// A surface over the pixels (not a copy); null, with a log line, when there is nothing to write.
SDL_Surface* surfaceOver(const PixelBuffer& pixels, const std::filesystem::path& file) {
  if (pixels.width <= 0 || pixels.height <= 0 ||
      pixels.rgba.size() < std::size_t(pixels.width) * std::size_t(pixels.height) * 4) {
    log::line("Cannot write {}: the picture is empty", file.string());
    return nullptr;
  }
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(pixels.rgba.data()), pixels.width,
                                         pixels.height, 32, pixels.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) log::line("Cannot write {}: {}", file.string(), SDL_GetError());
  return surface;
}

}  // namespace

bool writePng(const PixelBuffer& pixels, const std::filesystem::path& file) {
  SDL_Surface* surface = surfaceOver(pixels, file);
  if (!surface) return false;
  const bool ok = IMG_SavePNG(surface, file.string().c_str()) == 0;
  if (!ok) log::line("Cannot write {}: {}", file.string(), IMG_GetError());
  SDL_FreeSurface(surface);
  return ok;
}

bool writeJpeg(const PixelBuffer& pixels, const std::filesystem::path& file, int quality) {
  SDL_Surface* surface = surfaceOver(pixels, file);
  if (!surface) return false;
  const bool ok = IMG_SaveJPG(surface, file.string().c_str(), quality) == 0;
  if (!ok) log::line("Cannot write {}: {}", file.string(), IMG_GetError());
  SDL_FreeSurface(surface);
  return ok;
}

}  // namespace hv
