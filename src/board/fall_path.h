#pragma once
// Where a piece falls: straight down through empty cells; where that is blocked, diagonally into
// the next column, left before right, but only into a hole that nothing above will fill straight
// down (its column is sealed by a wall or a piece that does not move). Walls are disabled cells.
#include <memory>
#include <vector>

#include "board/board_model.h"

namespace hv {

inline constexpr double kFallCellMs = 100;

struct Fall {
  std::shared_ptr<Piece> piece;
  CellPosition start;
  std::vector<CellPosition> path;  // the cells passed, the last one is where the piece stays
  double delay = 0;
  double end = 0;  // delay + 100 ms per path cell; 0 for an empty path
};

// True when, going up the column from row + 1 to the spawn row, the first cell that is not empty is
// a wall or holds a piece that does not move.
bool isColumnSealedAbove(const BoardModel& board, int row, int column);

// The cells the piece in (row, column) passes; with includeStart the path starts with that cell
// (a new piece first drops into its spawn cell from above the board).
std::vector<CellPosition> fallPath(const BoardModel& board, int row, int column, bool includeStart);

// Works out the path and moves the piece in the model at once to its last cell.
Fall applyFall(BoardModel& board, int row, int column, double delay, bool includeStart);

}  // namespace hv
