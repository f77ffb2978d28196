#pragma once
// The autoplayer's greedy choice of a move: the longest chain the rules allow on the board as it
// stands, ties broken by what serves the level's objective (mud or buried Rororos cleared, weeds
// and other obstacles hit, pieces cleared under a gem). Reads the board; changes nothing.
#include <optional>
#include <vector>

#include "board/board_model.h"
#include "board/booster_areas.h"
#include "game/game_state.h"

namespace hv {

struct ChainChoice {
  std::vector<CellPosition> cells;  // in drawing order; empty when no chain of 3 exists
  int objectiveValue = 0;
};

// A board booster and the target where it serves the objective best.
struct BoosterChoice {
  BoardBooster booster = BoardBooster::Bomb;
  CellPosition target;
  int value = 0;    // objective pieces it clears: mud cleared, weeds, pieces under a gem, or
                    // hundreds of points on a score level
  int cleared = 0;  // pieces it takes off the board
};

class AutoplayStrategy {
 public:
  // Bounds the search of one start cell, so boards of few kinds stay quick.
  static constexpr int kStepsPerStart = 4000;
  static constexpr int kLongestChain = 30;

  ChainChoice choose(const BoardModel& board, const Objective& objective) const;
  // Of the boosters held, the one and the target of the window that clear the most objective
  // pieces (ties: the most pieces, then the first found); nothing when none clears any. Works on
  // a copy of the board's marks; the pieces' preview effects are left empty.
  std::optional<BoosterChoice> chooseBooster(const BoardModel& board, const Objective& objective,
                                             const std::vector<BoardBooster>& held) const;
  // A booster is spent when it clears at least kBoosterWorth objective pieces, or anything at all
  // once the moves are nearly gone.
  static constexpr int kBoosterWorth = 3;
  static constexpr int kLastMoves = 2;
  static bool worthUsing(const BoosterChoice& choice, int movesLeft) {
    return choice.value >= kBoosterWorth || (choice.value > 0 && movesLeft <= kLastMoves);
  }
  // What a chain along these cells does for the objective (the tie-break).
  static int objectiveValue(const BoardModel& board, const Objective& objective,
                            const std::vector<CellPosition>& cells);
};

}  // namespace hv
