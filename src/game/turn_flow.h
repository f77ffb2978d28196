#pragma once
// The rules of the turn flow that need no scene: when the objective is reached, what its label
// shows, and how many stars a score earns. The flow itself (startPlay, startTurn, refreshObjective,
// outOfMoves, failLevel, completeLevel) is GameScene's, in turn_flow.cpp.
#include <array>
#include <cstdint>
#include <string>

#include "game/game_state.h"

namespace hv {

// The turn that starts with this many moves left shows the "5_moves_left" banner.
inline constexpr int kMovesBannerAt = 5;
// Moves that an out-of-moves purchase gives.
inline constexpr int kExtraMoves = 5;

bool objectiveReached(const Objective& objective);
// "3/22" on every objective but score, whose label shows no counter (empty).
std::string objectiveProgressText(const Objective& objective);
// The share of the objective done, 0 to 1, for the progress bar.
float objectiveProgress(const Objective& objective);
// 0 to 3: the number of the level's thresholds that the score reaches.
int starsForScore(const std::array<int, 3>& thresholds, std::int64_t score);

}  // namespace hv
