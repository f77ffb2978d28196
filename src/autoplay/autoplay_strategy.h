#pragma once
// The autoplayer's greedy choice of a move: the longest chain the rules allow on the board as it
// stands, ties broken by what serves the level's objective (mud or buried Rororos cleared, weeds
// and other obstacles hit, pieces cleared under a gem). Reads the board; changes nothing.
#include <vector>

#include "board/board_model.h"
#include "game/game_state.h"

namespace hv {

struct ChainChoice {
  std::vector<CellPosition> cells;  // in drawing order; empty when no chain of 3 exists
  int objectiveValue = 0;
};

class AutoplayStrategy {
 public:
  // Bounds the search of one start cell, so boards of few kinds stay quick.
  static constexpr int kStepsPerStart = 4000;
  static constexpr int kLongestChain = 30;

  ChainChoice choose(const BoardModel& board, const Objective& objective) const;
  // What a chain along these cells does for the objective (the tie-break).
  static int objectiveValue(const BoardModel& board, const Objective& objective,
                            const std::vector<CellPosition>& cells);
};

}  // namespace hv
