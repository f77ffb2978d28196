/*
 * Plans how the board refills: standing pieces fall first, then new ones drop in column by column.
 * Both go through applyFall, which updates the model at once, so the order of the loops decides
 * the result. The plan collects the falls with their times, and its end is the latest of them.
 */
#include "board/settle_plan.h"

#include <algorithm>

namespace hv {

SettlePlan planSettle(BoardModel& board, const NewPieceSource& source) {
  SettlePlan plan;
  double base = 0;
  // Bottom rows first, so a piece sees the lower ones already in their final cells.
  for (int row = board.windowBottomRow; row <= board.windowTopRow; ++row) {
    bool moved = false;
    for (int column = 1; column <= kColumns; ++column) {
      Piece* piece = board.pieceAt(row, column);
      if (!piece || !piece->isMoveable) continue;
      Fall fall = applyFall(board, row, column, base, false);
      if (fall.path.empty()) continue;
      moved = true;
      plan.end = std::max(plan.end, fall.end);
      plan.falls.push_back(std::move(fall));
    }
    // Only a row where something fell adds a step, so rows at rest cause no pause.
    if (moved) base += kRowStaggerMs;
  }
  // New pieces start with the last moving row.
  base -= kRowStaggerMs;

  for (int column = 1; column <= kColumns; ++column) {
    BoardCell* spawn = board.find(board.spawnRow, column);
    if (!spawn || !spawn->isEnabled) continue;
    int n = 0;
    // Ends when the source has no piece or the new one cannot leave the spawn cell.
    while (spawn->isEmpty()) {
      NewPiece next = source(column);
      if (!next.piece) break;
      if (next.countsAsNew) ++n;
      board.place(next.piece, board.spawnRow, column);
      Fall fall = applyFall(board, board.spawnRow, column, base + kSpawnStaggerMs * n, true);
      plan.end = std::max(plan.end, fall.end);
      plan.arrivals.push_back(std::move(fall));
    }
  }
  return plan;
}

}  // namespace hv
