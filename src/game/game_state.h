#pragma once
// The state of one level in play, owned by the game scene.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/flying_powerup.h"
#include "levels/objective_type.h"
#include "pieces/board_piece.h"
#include "platform/anim/timers.h"

namespace hv {

enum class SceneState { Waiting, Playing, Booster, Won, Detonate, Frenzy };

// "waiting", "playing", "booster", "won", "detonate" or "frenzy".
std::string_view sceneStateName(SceneState state);

struct Objective {
  ObjectiveType type = ObjectiveType::Score;
  int amount = 0;
  std::vector<int> types;
  std::vector<int> dropColumns;
  int count = 0;
  int gemCount = 0;
};

// How the level ended: completed after a win and its finale, or failed.
enum class LevelEnd { None, Completed, Failed };

struct DropSlot {
  int id = 0;  // the column
  bool hasSpawned = false;
};

struct GameState {
  SceneState sceneState = SceneState::Waiting;
  bool introMode = true;
  std::vector<BoardPiece*> chain;
  int chainDirection = 1;
  std::vector<BoardPiece*> hintPieces;
  std::vector<FlyingPowerup> pendingPowerups;
  int movesLeft = 0;
  int levelScore = 0;
  Objective objective;
  std::vector<DropSlot> dropSlots;
  std::vector<int> spawnKinds;
  std::int64_t seed = 0;
  bool webMaySpread = false;
  bool lifeInUse = false;
  bool windowMoved = false;
  int tutorialStep = 0;

  // Turn flow
  LevelEnd levelEnd = LevelEnd::None;
  int finalePoints = 0;  // points that the finale added after the win
  bool winKept = false;  // the life at stake is freed and the score stored (keepWin)
  // The level's best score before this game stored its win (0: none); nothing when the win stored
  // no score (practice, or no save files).
  std::optional<std::int64_t> bestBeforeWin;
};

}  // namespace hv
