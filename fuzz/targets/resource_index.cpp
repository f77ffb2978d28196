// A resource index (res/*.index.json) as the resources read it, with what it named looked up.
#include "fuzz_support.h"
#include "platform/display/resources.h"
#include "platform/log.h"
#include "ui/sprite_sheets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto& dir = hv::fuzz::scratch("resource_index");
  // The table is the same for every input, so a static's one-time initialisation writes it on the
  // first call and later inputs rewrite just the index.
  static const bool tableWritten = [&] {
    hv::fuzz::writeFile(dir / "game_sprites.json",
                        R"({"frames": {"tile_1": {"frame": {"x": 0, "y": 0, "w": 8, "h": 8}}}})");
    return true;
  }();
  (void)tableWritten;
  hv::fuzz::writeFile(dir / "art.index.json", data, size);
  hv::log::Capture quiet;
  // Built after both files are on disk, and anew for each input, so no frame or image named by an
  // earlier index is still known.
  hv::Resources resources(dir, std::string(hv::gameSprites));
  (void)resources.unusable();
  (void)resources.frame("tile_1");
  (void)resources.image("graphics/sparkle2.png");
  (void)resources.font("GrilledCheeseBTNToasted");
  return 0;
}
