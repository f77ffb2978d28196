// The start of a PNG file as the resources measure a loose picture.
#include "fuzz_support.h"
#include "platform/display/resources.h"
#include "platform/log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto& dir = hv::fuzz::scratch("png_header");
  hv::fuzz::writeFile(dir / "picture.png", data, size);
  hv::log::Capture quiet;
  (void)hv::pngSize(dir / "picture.png");
  hv::Resources resources;
  resources.addFile("graphics/picture.png", dir / "picture.png");
  const hv::ImageSource source = resources.image("graphics/picture.png");
  (void)(source.srcW + source.srcH);
  return 0;
}
