/*
 * Keeps the cells in one flat vector and hands them out by 1-based row and column, with find() as
 * the one place that checks bounds and works out the index. place(), take() and move() go through
 * it: placing writes the cell's position into the piece, while taking leaves the old position on
 * it until it is placed again.
 */
#include "board/board_model.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

namespace hv {

// At least one row always exists, which also keeps the bounds of the clamp below in order.
BoardModel::BoardModel(int levelSize, int spawn) : levelSize_(std::max(1, levelSize)) {
  cells_.resize(std::size_t(levelSize_ * kColumns));
  for (int r = 1; r <= levelSize_; ++r) {
    for (int c = 1; c <= kColumns; ++c) {
      auto& cell = at(r, c);
      cell.row = r;
      cell.column = c;
    }
  }
  // Play starts at the top of the board: 20 rows give a window of rows 12 to 20, while 5 rows give
  // 1 to 5.
  windowTopRow = levelSize_;
  windowBottomRow = std::max(1, windowTopRow - (kRowsInView - 1));
  spawnRow = std::clamp(spawn, 1, levelSize_);
}

BoardCell* BoardModel::find(int row, int column) {
  if (!onBoard(row, column)) return nullptr;
  // Row 2, column 3 is index 7 + 2 = 9.
  return &cells_[std::size_t((row - 1) * kColumns + (column - 1))];
}

const BoardCell* BoardModel::find(int row, int column) const {
  return const_cast<BoardModel*>(this)->find(row, column);
}

Piece* BoardModel::pieceAt(int row, int column) const {
  const BoardCell* cell = find(row, column);
  return cell ? cell->object.get() : nullptr;
}

// A null piece empties the cell, and a piece already there is replaced.
void BoardModel::place(std::shared_ptr<Piece> piece, int row, int column) {
  BoardCell* cell = find(row, column);
  if (!cell) throw std::out_of_range("no board cell at row " + std::to_string(row));
  if (piece) {
    piece->row = row;
    piece->column = column;
  }
  cell->object = std::move(piece);
}

std::shared_ptr<Piece> BoardModel::take(int row, int column) {
  BoardCell* cell = find(row, column);
  if (!cell) return nullptr;
  return std::exchange(cell->object, nullptr);
}

void BoardModel::move(CellPosition from, CellPosition to) {
  if (from == to) return;
  auto piece = take(from.row, from.column);
  place(std::move(piece), to.row, to.column);
}

void BoardModel::forEachInWindow(const std::function<void(BoardCell&)>& fn) {
  for (int r = windowBottomRow; r <= windowTopRow; ++r)
    for (int c = 1; c <= kColumns; ++c) fn(at(r, c));
}

void BoardModel::forEachCell(const std::function<void(BoardCell&)>& fn) {
  for (int r = levelSize_; r >= 1; --r)
    for (int c = 1; c <= kColumns; ++c) fn(at(r, c));
}

}  // namespace hv
