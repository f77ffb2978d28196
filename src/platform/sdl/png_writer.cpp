#include <SDL.h>
#include <SDL_image.h>

#include "platform/display/renderer.h"
#include "platform/log.h"

namespace hv {

bool writePng(const PixelBuffer& pixels, const std::filesystem::path& file) {
  if (pixels.width <= 0 || pixels.height <= 0) {
    log::line("Cannot write {}: the picture is empty", file.string());
    return false;
  }
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(pixels.rgba.data()), pixels.width,
                                         pixels.height, 32, pixels.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) {
    log::line("Cannot write {}: {}", file.string(), SDL_GetError());
    return false;
  }
  const bool ok = IMG_SavePNG(surface, file.string().c_str()) == 0;
  if (!ok) log::line("Cannot write {}: {}", file.string(), IMG_GetError());
  SDL_FreeSurface(surface);
  return ok;
}

}  // namespace hv
