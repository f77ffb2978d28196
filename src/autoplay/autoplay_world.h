#pragma once
// What one autoplayed run plays in: a headless runtime, the level's catalogue with the run's seed,
// the game's generator, a device clock that the run moves on, the player record of the run's
// folder, and the game scene of the level opened in it. The autoplayer's runs and the replays of
// them are played in the same world, so a replay of a run finds everything as the run did.
#include <cstdint>
#include <functional>
#include <memory>

#include "game/game_context.h"
#include "levels/level_catalogue.h"
#include "platform/device_clock.h"
#include "platform/headless_runtime.h"
#include "platform/random.h"
#include "player/player_module.h"

namespace hv {

class Files;

class AutoplayWorld {
 public:
  // The device clock of a run starts here and follows the frame clock, so runs repeat exactly.
  static constexpr std::int64_t kDeviceClockStart = 1'700'000'000;

  // Opens level `number` of `loaded` with `seed` in place of the level's own. Without resources
  // nothing can be drawn (the autoplayer's runs); with them (a replay watched in a window) the
  // runtime's tree looks as in the game.
  struct Options {
    // The run holds one of each board booster the level offers, and no more (`--boosters`).
    bool holdBoosters = false;
    // Chains are tapped piece by piece (the tap-to-chain switch on), not dragged.
    bool tapToChain = false;
    // Called with the runtime before the game scene is made, for what must listen ahead of it (an
    // attempt recorder hears the keys only when the scene has not taken them first).
    std::function<void(HeadlessRuntime&)> beforeScene;
    Resources* resources = nullptr;
    FontMetrics* metrics = nullptr;
  };
  AutoplayWorld(const LevelCatalogue& loaded, int number, std::uint64_t seed, const Files& files,
                Options options);
  AutoplayWorld(const LevelCatalogue& loaded, int number, std::uint64_t seed, const Files& files)
      : AutoplayWorld(loaded, number, seed, files, Options{}) {}
  ~AutoplayWorld();
  AutoplayWorld(const AutoplayWorld&) = delete;
  AutoplayWorld& operator=(const AutoplayWorld&) = delete;

  HeadlessRuntime& runtime() { return *runtime_; }
  PlayerModule& player() { return player_; }
  ManualDeviceClock& clock() { return clock_; }
  const LevelDefinition& level() const { return *catalogue_.level(number_); }
  // Moves the device clock to the frame clock's time.
  void followFrameClock() { clock_.set(kDeviceClockStart + std::int64_t(runtime_->now() / 1000)); }

 private:
  int number_;
  LevelCatalogue catalogue_;
  std::unique_ptr<HeadlessRuntime> runtime_;
  Random random_;
  ManualDeviceClock clock_;
  PlayerModule player_;
  std::unique_ptr<GameContext> context_;
};

}  // namespace hv
