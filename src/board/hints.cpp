/*
 * Looks for three pieces to show as a hint and, if none turn up, plans which pieces to change to
 * get them. findHintPlan runs the searches in order on one shared plan, and the first to succeed
 * leaves its cells there. A search that fails empties the pieces again for the next one. The board
 * is const: replacements are only listed, for the caller to carry out.
 */
#include "board/hints.h"

namespace hv {
namespace {

bool isRororo(const Piece* piece) {
  return piece && piece->type == PieceType::Rororo;
}

std::vector<CellPosition> rororoCells(const BoardModel& board) {
  std::vector<CellPosition> cells;
  for (int r = board.windowBottomRow; r <= board.windowTopRow; ++r)
    for (int c = 1; c <= kColumns; ++c)
      if (isRororo(board.pieceAt(r, c))) cells.push_back({r, c});
  return cells;
}

bool randomSearch(const BoardModel& board, Random& random, HintPlan& plan) {
  auto candidates = rororoCells(board);
  // Each failed candidate is erased, so a Rororo is tried at most once and the loop ends even on a
  // board without a match.
  while (!candidates.empty()) {
    // The draw runs from 1 to the size, so 1 is taken off to get an index.
    const auto index = std::size_t(random.random(1, std::int64_t(candidates.size())) - 1);
    const CellPosition cell = candidates[index];
    const PieceId& id = board.pieceAt(cell.row, cell.column)->id;
    plan.pieces = {cell};
    for (const auto& n : windowNeighbours(board, cell)) {
      const Piece* piece = board.pieceAt(n.row, n.column);
      if (isRororo(piece) && piece->id == id) plan.pieces.push_back(n);
      if (plan.pieces.size() == 3) return true;
    }
    plan.pieces.clear();
    candidates.erase(candidates.begin() + std::ptrdiff_t(index));
  }
  return false;
}

bool changeOnePiece(const BoardModel& board, HintPlan& plan) {
  for (const auto& cell : rororoCells(board)) {
    const Piece* candidate = board.pieceAt(cell.row, cell.column);
    plan.pieces = {cell};
    for (const auto& n : windowNeighbours(board, cell)) {
      const Piece* piece = board.pieceAt(n.row, n.column);
      if (!piece) continue;
      // Only neighbours after the first match can take the third place. With kind 4 and neighbours
      // 2, 4, 7 in that order, 2 is passed over for good, 4 joins and 7 is to become 4.
      if (plan.pieces.size() == 1) {
        if (piece->id == candidate->id) plan.pieces.push_back(n);
      } else if (isRororo(piece)) {
        plan.replacements.push_back({n, idKind(candidate->id)});
        plan.pieces.push_back(n);
        return true;
      } else if (piece->id == candidate->id) {
        // A piece that is not a Rororo but shares the id completes the three without a change,
        // which is why findHintPlan can still answer Found after this search.
        plan.pieces.push_back(n);
        return true;
      }
    }
    plan.pieces.clear();
  }
  return false;
}

bool changeTwoPieces(const BoardModel& board, HintPlan& plan) {
  for (const auto& cell : rororoCells(board)) {
    const int kind = idKind(board.pieceAt(cell.row, cell.column)->id);
    plan.pieces = {cell};
    for (const auto& n : windowNeighbours(board, cell)) {
      if (!isRororo(board.pieceAt(n.row, n.column))) continue;
      plan.pieces.push_back(n);
      if (plan.pieces.size() == 3) {
        plan.replacements = {{plan.pieces[1], kind}, {plan.pieces[2], kind}};
        return true;
      }
    }
    plan.pieces.clear();
  }
  return false;
}

}  // namespace

std::vector<CellPosition> windowNeighbours(const BoardModel& board, CellPosition cell) {
  std::vector<CellPosition> out;
  for (int r = cell.row - 1; r <= cell.row + 1; ++r)
    for (int c = cell.column - 1; c <= cell.column + 1; ++c)
      if ((r != cell.row || c != cell.column) && board.inWindow(r, c)) out.push_back({r, c});
  return out;
}

HintPlan findHintPlan(const BoardModel& board, Random& random) {
  HintPlan plan;
  if (randomSearch(board, random, plan)) {
    plan.outcome = HintOutcome::Found;
  } else if (changeOnePiece(board, plan) || changeTwoPieces(board, plan)) {
    plan.outcome = plan.replacements.empty() ? HintOutcome::Found : HintOutcome::Rescued;
  } else {
    plan.outcome = HintOutcome::Lost;
    plan.pieces.clear();
  }
  return plan;
}

}  // namespace hv
