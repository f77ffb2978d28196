#include "autoplay/autoplay_world.h"

#include "game/register_game_scene.h"
#include "platform/files.h"

namespace hv {

AutoplayWorld::AutoplayWorld(const LevelCatalogue& loaded, int number, std::uint64_t seed, const Files& files,
                             Resources* resources, FontMetrics* metrics)
    : number_(number),
      catalogue_(loaded),
      runtime_(resources && metrics ? std::make_unique<HeadlessRuntime>(Size{640, 1136}, *resources, *metrics)
                                    : std::make_unique<HeadlessRuntime>()),
      random_(seed),
      clock_(kDeviceClockStart),
      player_(files, clock_) {
  catalogue_.levels[std::size_t(number - 1)].seed = std::int64_t(seed);
  player_.init();
  context_ = std::make_unique<GameContext>(GameContext{.runtime = *runtime_,
                                                       .catalogue = catalogue_,
                                                       .random = random_,
                                                       .playSound = {},
                                                       .hintsOn = [] { return false; },
                                                       .nowSeconds = [this] { return clock_.now(); },
                                                       .isUsingLife = {},
                                                       .makeEmitter = {},
                                                       .player = &player_,
                                                       .files = &files});
  registerGameScene(runtime_->scenes(), *context_);
  runtime_->scenes().gotoScene("GameScene", SceneParams().set("Level", number));
}

AutoplayWorld::~AutoplayWorld() {
  runtime_->scenes().clear();
}

}  // namespace hv
