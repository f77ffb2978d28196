/*
 * Registers two callbacks under one scene name, one that builds the scene and one that lists the
 * sprite sheets it needs, and both refuse a level number the catalogue lacks.
 */
#include "game/register_game_scene.h"

#include "game/game_scene.h"
#include "platform/log.h"
#include "ui/sprite_sheets.h"

namespace hv {

void registerGameScene(SceneManager& scenes, GameContext& context) {
  scenes.registerScene(
      "GameScene",
      [&context](const SceneParams& params) -> std::shared_ptr<Scene> {
        const int number = params.get<int>("Level", 0);
        const LevelDefinition* level = context.catalogue.level(number);
        if (!level) {
          log::line("GameScene: there is no level {}", number);
          return nullptr;
        }
        return std::make_shared<GameScene>(context, *level);
      },
      [&context](const SceneParams& params) -> std::optional<std::vector<std::string>> {
        // The default of 0 matches the builder's, so both callbacks judge the same level.
        if (!context.catalogue.level(params.get<int>("Level", 0))) return std::nullopt;
        return levelSheets();
      });
}

}  // namespace hv
