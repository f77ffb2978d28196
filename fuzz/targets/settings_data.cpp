// "settings_data.json" as the settings load it at start-up.
#include "fuzz_support.h"
#include "platform/files.h"
#include "platform/log.h"
#include "player/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto& dir = hv::fuzz::scratch("settings_data");
  // The folder is shared by the inputs of one process; emptying it makes the outcome depend on
  // this input alone, which a replayed crash needs.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  hv::fuzz::writeFile(dir / hv::SettingsModule::fileName, data, size);
  hv::log::Capture quiet;
  hv::Files files({.resourceDir = dir, .documentsDir = dir, .temporaryDir = dir / "tmp"});
  hv::SettingsModule settings(files);
  // Reads the file just written, so it must follow writeFile.
  settings.init();
  (void)settings.toJson();
  return 0;
}
