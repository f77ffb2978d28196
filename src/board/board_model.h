#pragma once
// The board as the rules see it: levelSize rows of 7 cells, rows numbered from 1 at the bottom,
// columns 1 to 7 from the left, and the window of rows in play. Every scan of the rules covers the
// window only. No drawing happens here.
//
// Geometry: cells are 92 units apart; the centre of (row, column) lies at
// (centre.x + (column - 4) * 92, centre.y + 472 - 92 * row), so row 1 is 380 below the centre.
#include <functional>
#include <memory>
#include <vector>

#include "board/board_cell.h"
#include "platform/geometry.h"

namespace hv {

inline constexpr int kColumns = 7;
inline constexpr int kRowsInView = 9;
inline constexpr float kCellPitch = 92;
inline constexpr double kStepMs = 80;

struct CellPosition {
  int row = 0, column = 0;
  friend bool operator==(const CellPosition&, const CellPosition&) = default;
};

class BoardModel {
 public:
  // `spawnRow` is the level's topRow (new pieces enter there).
  BoardModel(int levelSize, int spawnRow);

  int levelSize() const { return levelSize_; }
  int windowTopRow = 0;
  int windowBottomRow = 0;
  int spawnRow = 0;

  bool onBoard(int row, int column) const {
    return row >= 1 && row <= levelSize_ && column >= 1 && column <= kColumns;
  }
  bool inWindow(int row, int column) const {
    return row >= windowBottomRow && row <= windowTopRow && column >= 1 && column <= kColumns;
  }
  // The cell, or nullptr off the board.
  BoardCell* find(int row, int column);
  const BoardCell* find(int row, int column) const;
  BoardCell& at(int row, int column) { return *find(row, column); }
  const BoardCell& at(int row, int column) const { return *find(row, column); }
  // The piece in the cell, or nullptr (also off the board).
  Piece* pieceAt(int row, int column) const;

  // Puts `piece` into the cell and writes its row and column.
  void place(std::shared_ptr<Piece> piece, int row, int column);
  // Takes the piece out of the cell.
  std::shared_ptr<Piece> take(int row, int column);
  // Moves the piece of `from` into `to` (which must be empty).
  void move(CellPosition from, CellPosition to);

  // Every cell of the window, bottom row first, left to right.
  void forEachInWindow(const std::function<void(BoardCell&)>& fn);
  // Every cell of the board, top row first, left to right.
  void forEachCell(const std::function<void(BoardCell&)>& fn);

  // The centre of a cell relative to the screen centre `centre`.
  static Point cellCentre(Point centre, int row, int column) {
    return {centre.x + float(column - 4) * kCellPitch, centre.y + 472 - kCellPitch * float(row)};
  }

 private:
  int levelSize_;
  std::vector<BoardCell> cells_;  // row-major from row 1
};

}  // namespace hv
