/*
 * Clears a finished chain from the board and returns the time at which the last clearing ends.
 * clear() walks the chain in order, one step of time per piece; clearsChainPiece() decides whether
 * a piece goes, and each one that does also hits the obstacles beside it. The cells marked by
 * highlights follow once the chain's steps are over. Removal, effects and flying powerups all go
 * through `effects_`, with a delay.
 */
#include "game/chain_clearing.h"

#include <algorithm>

#include "board/scoring.h"

namespace hv {
namespace {

bool holds(const std::vector<BoardPiece*>& chain, PieceType type) {
  return std::any_of(chain.begin(), chain.end(), [&](const BoardPiece* p) { return p->type == type; });
}

bool isObstacle(PieceType type) {
  return type == PieceType::Stump || type == PieceType::Weed || type == PieceType::Web;
}

}  // namespace

// Sides only, no diagonals. It runs once per cleared chain piece, so an obstacle that touches two
// of them is attacked twice.
void ChainClearing::hitNeighbours(int row, int column, double delay) {
  static constexpr int kSides[4][2] = {{-1, 0}, {0, -1}, {0, 1}, {1, 0}};
  for (const auto& side : kSides) {
    const int r = row + side[0], c = column + side[1];
    if (!board_.inWindow(r, c)) continue;
    BoardCell& cell = board_.at(r, c);
    BoardPiece* piece = boardPiece(cell.object.get());
    if (!piece || !isObstacle(piece->type)) continue;
    if (piece->attack(delay))
      effects_.removeAt(cell, delay, piece->score);
    else
      effects_.fireEffects(*piece, delay);
  }
}

// False means the piece stays on the board, though it may have lost its snow or been watered on
// the way.
bool ChainClearing::clearsChainPiece(BoardPiece& piece, const std::vector<BoardPiece*>& chain, double t) {
  switch (piece.type) {
    case PieceType::Caged:
      return holds(chain, PieceType::Key);
    case PieceType::Key:
      return holds(chain, PieceType::Caged);
    case PieceType::Gem:
    case PieceType::Can:
      return false;
    case PieceType::Plant:
      for (BoardPiece* can : chain) {
        if (can->type != PieceType::Can) continue;
        // Each Can in the chain waters the plant once, until one of them makes it grow.
        if (piece.waterPlant(t)) {
          effects_.plantGrown(piece, t);
          break;
        }
      }
      return false;
    default:
      break;
  }
  if (piece.hasSnowCover()) {
    BoardCell& cell = board_.at(piece.row, piece.column);
    // The snow uses up one count of a marked cell: a multiplier of 2 drops to 1 before
    // clearMarkedCells() reads it.
    if (cell.isHighlighted) cell.multiplier -= 1;
    piece.removeSnow(t);
    effects_.fireEffects(piece, t);
    return false;
  }
  return true;
}

double ChainClearing::clear(const std::vector<BoardPiece*>& chain, ClearingMode mode) {
  double end = 0;
  for (std::size_t i = 0; i < chain.size(); ++i) {
    BoardPiece& piece = *chain[i];
    const double t = kStepMs * double(i);
    const bool cleared = clearsChainPiece(piece, chain, t);
    if (!cleared) piece.isSelected(false);
    // Before the removal below, while the piece is still on its cell; pieces that stay send their
    // powerup too.
    if (!piece.bonus.expired()) effects_.spawnFlyingPowerup(piece);
    if (!cleared) continue;
    const int row = piece.row, column = piece.column;
    hitNeighbours(row, column, t);
    BoardCell& cell = board_.at(row, column);
    // Points go by the place in the chain, counting pieces that stay: the third piece scores as 3
    // and goes at 2 * kStepMs.
    effects_.removeAt(cell, t, chainPiecePoints(int(i) + 1, cell.multiplier));
    end = std::max(end, t + kStepMs);
  }
  return std::max(end, clearMarkedCells(int(chain.size()), mode));
}

double ChainClearing::clearMarkedCells(int chainLength, ClearingMode mode) {
  double end = 0;
  std::vector<BoardCell*> marked;
  board_.forEachInWindow([&](BoardCell& cell) {
    if (cell.isHighlighted) marked.push_back(&cell);
  });
  // Collected beforehand, so removals do not disturb the walk over the board.
  for (BoardCell* cell : marked) {
    BoardPiece* piece = boardPiece(cell->object.get());
    if (!piece || !piece->isHighlightable) continue;
    const double d = kStepMs * chainLength + cell->delay;
    // A single mark takes just the snow; a higher multiplier or a detonation also takes the piece.
    if (piece->hasSnowCover() && cell->multiplier == 1 && !mode.detonate) {
      piece->removeSnow(d);
      effects_.fireEffects(*piece, d);
    } else if (piece->type == PieceType::Stump || piece->type == PieceType::Weed) {
      if (piece->attack(d, true))
        effects_.removeAt(*cell, d, piece->score);
      else
        effects_.fireEffects(*piece, d);
    } else {
      if (piece->hasSnowCover()) cell->multiplier -= 1;
      const int points = highlightedPiecePoints(cell->multiplier, piece->hasSpecial() && mode.frenzy);
      effects_.removeAt(*cell, d, points);
    }
    end = std::max(end, d);
  }
  // Marks go last because the loop still reads each cell's delay and multiplier; skipped cells are
  // unmarked too.
  for (BoardCell* cell : marked) effects_.unhighlight(*cell);
  return end;
}

}  // namespace hv
