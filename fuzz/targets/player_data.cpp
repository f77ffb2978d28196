// "player_data.json" as the player record loads it at start-up, then a frame of its lives clock.
#include "fuzz_support.h"
#include "platform/device_clock.h"
#include "platform/files.h"
#include "platform/log.h"
#include "player/player_module.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto& dir = hv::fuzz::scratch("player_data");
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  hv::fuzz::writeFile(dir / hv::PlayerModule::fileName, data, size);
  hv::log::Capture quiet;
  hv::Files files({.resourceDir = dir, .documentsDir = dir, .temporaryDir = dir / "tmp"});
  hv::ManualDeviceClock clock(1'700'000'000);
  hv::PlayerModule player(files, clock);
  player.init();
  clock.advance(3600);
  player.updateTime();
  (void)player.timeUntilNextLife();
  (void)player.timeUntilMaxLives();
  return 0;
}
