// A sprite-sheet table as the resources read it, with every frame it gave looked up.
#include "fuzz_support.h"
#include "platform/display/resources.h"
#include "platform/log.h"
#include "ui/sprite_sheets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto& dir = hv::fuzz::scratch("sheet_table");
  // The index never changes here, so it is written once per process; the sheet's table below is
  // the part that takes the input.
  static const bool indexWritten = [&] {
    hv::fuzz::writeFile(dir / "art.index.json", R"({"sheets": {"game_sprites.png": "game_sprites.json"}})");
    return true;
  }();
  (void)indexWritten;
  hv::fuzz::writeFile(dir / "game_sprites.json", data, size);
  hv::log::Capture quiet;
  hv::Resources resources(dir, std::string(hv::gameSprites));
  (void)resources.unusable();
  if (const hv::Sheet* sheet = resources.sheet(hv::gameSprites)) {
    // Asks for the names the table itself gave, so that lookups which succeed are run too, besides
    // the missing one below.
    for (const auto& [name, frame] : sheet->frames) (void)resources.frame(name);
  }
  (void)resources.frame("missing_frame");
  return 0;
}
