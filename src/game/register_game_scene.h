#pragma once
// Makes "GameScene" known to the scene manager: gotoScene("GameScene", {Level = n}) opens level n.
// A level number without a level logs a line and builds nothing.
#include "game/game_context.h"
#include "platform/scene/scene_manager.h"

namespace hv {

// `context` must outlive every scene the manager builds.
void registerGameScene(SceneManager& scenes, GameContext& context);

}  // namespace hv
