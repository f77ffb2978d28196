// A picture file as the sheet loader decodes it on its worker, row by row in strips (or whole when
// it is a JPEG or a PNG it cannot read so), with every strip taken, and then whole as a loose picture.
#include "fuzz_support.h"
#include "platform/sdl/sdl_picture_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto& dir = hv::fuzz::scratch("picture_strips");
  const std::string file = (dir / "sheet.png").string();
  hv::fuzz::writeFile(dir / "sheet.png", data, size);
  hv::SdlPictureLoader loader;
  loader.prefetch({file});
  std::size_t rows = 0;
  for (;;) {
    hv::SdlPictureLoader::Strips part = loader.takeStrips(file, true);
    for (const auto& strip : part.strips) rows += std::size_t(strip.rows);
    if (part.finished) {
      // A whole picture has all its rows; the visible part of a region stays inside it.
      if (part.error.empty() && part.blocks && part.width > 0 && part.height > 0) {
        if (rows != std::size_t(part.height)) __builtin_trap();
        const SDL_Rect shown = part.blocks->visiblePart({0, 0, part.width, part.height});
        if (shown.w > part.width || shown.h > part.height) __builtin_trap();
      }
      break;
    }
  }
  hv::SdlPictureLoader::Picture whole = loader.load(file);
  SDL_FreeSurface(whole.surface);
  return 0;
}
