#pragma once
// The search for a possible chain, for the idle hint, and the rescue of a board without one.
//
// 1. Random search: a Rororo drawn at random (snowed ones count; buried ones and keys do not) with
//    two same-kind Rororos among its eight neighbours is a match (a chain through it).
// 2. First rescue: a Rororo with one neighbour of its id gets the next Rororo neighbour after that
//    one changed to its kind.
// 3. Second rescue: a Rororo with two Rororo neighbours gets both changed to its kind.
// 4. Otherwise the board is lost.
// Rescues scan the window bottom row first, left to right; neighbours likewise.
#include <vector>

#include "board/board_model.h"
#include "platform/random.h"

namespace hv {

enum class HintOutcome { Found, Rescued, Lost };

struct HintReplacement {
  CellPosition cell;
  int kind = 0;  // the Rororo that the cell gets instead of its own
};

struct HintPlan {
  HintOutcome outcome = HintOutcome::Lost;
  std::vector<CellPosition> pieces;  // the hint, in order, once replacements are made
  std::vector<HintReplacement> replacements;
};

// The eight neighbours of a cell that lie in the window: rows from below, columns from the left.
std::vector<CellPosition> windowNeighbours(const BoardModel& board, CellPosition cell);

HintPlan findHintPlan(const BoardModel& board, Random& random);

}  // namespace hv
