#include "game/register_game_scene.h"

#include "game/game_scene.h"
#include "platform/log.h"

namespace hv {

void registerGameScene(SceneManager& scenes, GameContext& context) {
  scenes.registerScene("GameScene", [&context](const SceneParams& params) -> std::shared_ptr<Scene> {
    const int number = params.get<int>("Level", 0);
    const LevelDefinition* level = context.catalogue.level(number);
    if (!level) {
      log::line("GameScene: there is no level {}", number);
      return nullptr;
    }
    return std::make_shared<GameScene>(context, *level);
  });
}

}  // namespace hv
