#pragma once
// What the command line asks of a run of the game.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "online/account.h"
#include "platform/config.h"
#include "platform/device_clock.h"
#include "platform/services/in_app_store.h"
#include "platform/services/social_service.h"

namespace hv {

struct AppOptions {
  bool headless = false;
  std::optional<long long> frames;    // stop after this many frames
  std::filesystem::path screenshot;   // write the last frame here
  std::filesystem::path dataDir;      // documents; empty: the XDG data home
  std::string device = "desktop";     // a device profile name
  std::optional<int> level;           // open this level directly
  std::filesystem::path resourceDir;  // empty: the build's res/
  bool sound = true;                  // false: the silent audio backend
  bool demo = false;                  // show the runtime demo instead of the game
  // What needs a sprite sheet not yet decoded waits for the worker over frames: a change of scene
  // frees the last scene's pictures and shows a cover while the next one's sheets decode, and a menu
  // over a level opens once the game's sheet is in. The game in a window, and benchmarks of it. Off,
  // a frame decodes what it lacks, so a run's frames do not hang on the worker's speed (tests).
  bool waitForSheets = false;

  // Seeds the levels that name no seed, for repeatable runs; none: the clock.
  std::optional<std::int64_t> levelSeed;
  ServiceConfig services;  // outside services; empty: offline (main() reads the config)
  // The online account; none: the offline one (tests hand in a recording account).
  std::shared_ptr<Account> account;
  // The device clock (lives, reminders, the time away); none: the system clock.
  std::shared_ptr<DeviceClock> deviceClock;
  // The notification the application was launched from, when it was; its custom data.
  std::optional<nlohmann::json> launchNotification;
  // The social network; none: the graph of the configuration's `graphUrl`, else none at all.
  std::shared_ptr<SocialService> social;
  // The platform's in-app store; none: the sandbox store with the configuration's products.
  std::shared_ptr<InAppStore> store;
};

}  // namespace hv
