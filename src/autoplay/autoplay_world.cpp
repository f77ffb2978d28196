/*
 * Builds the world in a fixed order: seed and player record first, then the context that ties the
 * parts together, then the caller's hook, and the game scene last. The scene works on what the
 * context hands it, so the parts must be ready before it opens and must outlast it.
 */
#include "autoplay/autoplay_world.h"

#include "game/register_game_scene.h"
#include "platform/files.h"

namespace hv {

namespace {

// One of each board booster the level offers, and no more, in the run's player record.
void holdOneOfEach(PlayerModule& player, int level) {
  // Tops up or trims to exactly one: a count of 0 adds one, 3 removes two, 1 changes nothing.
  // Boosters of later levels keep the count they have.
  for (const Booster& booster : player.boosters()) {
    if (booster.levelAvailable > level) continue;
    for (int n = booster.count; n < 1; ++n) player.addBooster(booster.name);
    for (int n = booster.count; n > 1; --n) player.removeBooster(booster.name);
  }
}

}  // namespace

AutoplayWorld::AutoplayWorld(const LevelCatalogue& loaded, int number, std::uint64_t seed, const Files& files,
                             Options options)
    : number_(number),
      catalogue_(loaded),
      runtime_(options.resources && options.metrics
                   ? std::make_unique<HeadlessRuntime>(Size{640, 1136}, *options.resources, *options.metrics)
                   : std::make_unique<HeadlessRuntime>()),
      random_(seed),
      clock_(kDeviceClockStart),
      player_(files, clock_) {
  // Levels count from 1, so `number` must exist in the catalogue. The seed goes into this world's
  // own copy, leaving `loaded` unchanged for the next run.
  catalogue_.levels[std::size_t(number - 1)].seed = std::int64_t(seed);
  player_.init();
  if (options.holdBoosters) holdOneOfEach(player_, number);
  context_ =
      std::make_unique<GameContext>(GameContext{.runtime = *runtime_,
                                                .catalogue = catalogue_,
                                                .random = random_,
                                                .playSound = {},
                                                .hintsOn = [] { return false; },
                                                .tapToChain = [taps = options.tapToChain] { return taps; },
                                                .nowSeconds = [this] { return clock_.now(); },
                                                .isUsingLife = {},
                                                .makeEmitter = {},
                                                .player = &player_,
                                                .files = &files});
  if (options.beforeScene) options.beforeScene(*runtime_);
  registerGameScene(runtime_->scenes(), *context_);
  runtime_->scenes().gotoScene("GameScene", SceneParams().set("Level", number));
}

// Members are destroyed in reverse order, context_ before runtime_, so scenes left in the runtime
// would outlive their context. Clearing them here ends them while everything still exists.
AutoplayWorld::~AutoplayWorld() {
  runtime_->scenes().clear();
}

}  // namespace hv
