/*
 * Traces a falling piece cell by cell through the board model, then moves it in one go. applyFall
 * takes the path from fallPath, which asks isColumnSealedAbove before a sideways slip. The model
 * changes at once, so a later call sees earlier pieces at rest; delay and end only carry the
 * timing.
 */
#include "board/fall_path.h"

namespace hv {

bool isColumnSealedAbove(const BoardModel& board, int row, int column) {
  for (int r = row + 1; r <= board.spawnRow; ++r) {
    const BoardCell* cell = board.find(r, column);
    if (!cell) break;
    if (!cell->isEnabled) return true;
    if (cell->object) return !cell->object->isMoveable;
  }
  return false;
}

std::vector<CellPosition> fallPath(const BoardModel& board, int row, int column, bool includeStart) {
  std::vector<CellPosition> path;
  if (includeStart) path.push_back({row, column});
  if (row == board.windowBottomRow) return path;
  int c = column;
  auto freeCell = [&](int r, int col) {
    const BoardCell* cell = board.find(r, col);
    return cell && cell->isEnabled && !cell->object;
  };
  for (int i = row - 1; i >= board.windowBottomRow; --i) {
    if (freeCell(i, c)) {
      path.push_back({i, c});
      continue;
    }
    bool slid = false;
    for (int side : {c - 1, c + 1}) {
      if (side < 1 || side > kColumns) continue;
      if (freeCell(i, side) && isColumnSealedAbove(board, i, side)) {
        path.push_back({i, side});
        // From here the fall continues in the new column, and further slips are measured from it.
        c = side;
        slid = true;
        break;
      }
    }
    if (!slid) break;
  }
  return path;
}

Fall applyFall(BoardModel& board, int row, int column, double delay, bool includeStart) {
  Fall fall;
  fall.piece = board.find(row, column) ? board.at(row, column).object : nullptr;
  fall.start = {row, column};
  fall.delay = delay;
  fall.path = fallPath(board, row, column, includeStart);
  // A piece that cannot move leaves the model untouched and end at 0.
  if (fall.path.empty()) return fall;
  board.move(fall.start, fall.path.back());
  // A delay of 80 and a path of three cells end at 80 + 100 * 3 = 380.
  fall.end = delay + kFallCellMs * double(fall.path.size());
  return fall;
}

}  // namespace hv
