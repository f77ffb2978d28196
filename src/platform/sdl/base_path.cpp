#include "platform/sdl/base_path.h"

#include <SDL.h>

namespace hv {

std::filesystem::path executableDir() {
  // SDL reads the path of the executable itself and needs no SDL_Init for it.
  char* base = SDL_GetBasePath();
  if (!base) return {};
  std::filesystem::path dir(base);
  SDL_free(base);
  return dir.lexically_normal();
}

}  // namespace hv
