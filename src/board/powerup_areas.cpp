/*
 * Computes what a chain's specials clear by marking board cells and letting the specials caught
 * there fire in turn. preview clears the last preview, marks the area of the chain's gathered
 * specials and then calls react. Marks go through cover, which queues the selectable specials it
 * meets; react works through them in order, and their marks can queue more. Cells carry the result
 * as highlight, delay and multiplier, so clear must run before a fresh preview or old marks would
 * count as overlaps.
 */
#include "board/powerup_areas.h"

#include <cstdlib>

namespace hv {

int firingType(int type, int cause) {
  if (type == kColumnSpecial && cause == kCaughtByColumn) return kRowSpecial;
  if (type == kRowSpecial && cause == kCaughtByRow) return kColumnSpecial;
  return type;
}

// An empty `highlight` falls back to highlightCell. The board is held by reference and must
// outlive this object.
PowerupAreas::PowerupAreas(BoardModel& board, Point screenCentre, Point effectCentre, Highlight highlight)
    : board_(board),
      screenCentre_(screenCentre),
      effectCentre_(effectCentre),
      highlight_(highlight ? std::move(highlight) : Highlight(&PowerupAreas::highlightCell)) {}

void PowerupAreas::highlightCell(BoardCell& cell, bool on) {
  if (on) {
    // A cell already highlighted is left alone, so highlighting it again does not wipe out counted
    // overlaps.
    if (cell.isHighlighted || !cell.object) return;
    cell.isHighlighted = true;
    cell.multiplier = 1;
  } else if (cell.isHighlighted) {
    cell.isHighlighted = false;
    cell.delay = 0;
    cell.multiplier = 1;
  }
}

void PowerupAreas::queue(Piece* piece, int cause) {
  // The first cause to reach a special stays; later catches are dropped until queued_ is cleared.
  if (queued_.insert(piece).second) queue_.push_back({piece, cause});
}

void PowerupAreas::cover(BoardCell& cell, int cause, double delay) {
  Piece* piece = cell.object.get();
  // Comes before the highlight test, so a special in a cell that is already marked is still
  // queued.
  if (piece && piece->hasSpecial() && piece->isSelectable) queue(piece, cause);
  if (cell.isHighlighted) {
    // The delay of the first mark stays, even when this one would arrive sooner.
    ++cell.multiplier;
    return;
  }
  // An empty cell stays unmarked, so it keeps no delay that a later piece would inherit.
  if (!piece) return;
  cell.delay = delay;
  highlight_(cell, true);
}

void PowerupAreas::markColumns(int first, int last, CellPosition origin) {
  // A reaction starts when its own cell is reached: from row 5 with a delay of 80, row 2 gets 80 +
  // 40 * 3 = 200.
  const double from = board_.at(origin.row, origin.column).delay;
  for (int c = first; c <= last; ++c) {
    if (c < 1 || c > kColumns) continue;
    for (int r = board_.windowBottomRow; r <= board_.windowTopRow; ++r)
      cover(board_.at(r, c), kCaughtByColumn, from + std::abs(kMarkStepMs * (origin.row - r)));
  }
}

void PowerupAreas::markRows(int first, int last, CellPosition origin) {
  const double from = board_.at(origin.row, origin.column).delay;
  for (int r = first; r <= last; ++r) {
    if (r < board_.windowBottomRow || r > board_.windowTopRow) continue;
    for (int c = 1; c <= kColumns; ++c)
      cover(board_.at(r, c), kCaughtByRow, from + std::abs(kMarkStepMs * (origin.column - c)));
  }
}

void PowerupAreas::markSquare(int radius, CellPosition centre) {
  // One delay serves the whole square: radius 1 around a cell at 80 gives newly marked cells 120.
  const double delay = board_.at(centre.row, centre.column).delay + kMarkStepMs * radius;
  for (int r = centre.row - radius; r <= centre.row + radius; ++r)
    for (int c = centre.column - radius; c <= centre.column + radius; ++c)
      if (board_.inWindow(r, c)) cover(board_.at(r, c), kCaughtBySquare, delay);
}

void PowerupAreas::clear() {
  board_.forEachInWindow([&](BoardCell& cell) {
    if (cell.isHighlighted) highlight_(cell, false);
    if (Piece* piece = cell.object.get()) {
      piece->effects.clear();
      if (piece->hasSpecial()) piece->resetSpecial();
    }
  });
  queue_.clear();
  queued_.clear();
}

std::vector<std::pair<Piece*, int>> PowerupAreas::react(bool turning) {
  std::vector<std::pair<Piece*, int>> turned;
  // The marks below append to the queue as it is worked through.
  for (std::size_t i = 0; i < queue_.size(); ++i) {
    // Copied, because a mark can grow queue_ and move its storage. queued_ keeps the fired
    // specials until the end, so two that cover each other fire once instead of looping.
    const Reaction entry = queue_[i];
    Piece& piece = *entry.piece;
    const int type = turning ? firingType(piece.specialType(), entry.cause) : piece.specialType();
    if (type != piece.specialType()) turned.emplace_back(&piece, type);
    const CellPosition at{piece.row, piece.column};
    const Point centre = centreOf(at.row, at.column);
    if (type == kColumnSpecial) {
      markColumns(at.column, at.column, at);
      piece.effects = {{kLinearPowerupParticles, 90, centre.x, centre.y}};
    } else if (type == kRowSpecial) {
      markRows(at.row, at.row, at);
      piece.effects = {{kLinearPowerupParticles, 0, centre.x, centre.y}};
    } else {
      markSquare(1, at);
      piece.effects = {{kAreaPowerupParticles, 0, centre.x, centre.y, 1}};
    }
  }
  queue_.clear();
  queued_.clear();
  return turned;
}

PreviewOutcome PowerupAreas::preview(const std::vector<Piece*>& chain, std::vector<Reaction> list) {
  clear();
  // Must follow clear, which empties the queue, and precede the chain's marks, so that a listed
  // special keeps its listed cause.
  for (const Reaction& entry : list) queue(entry.piece, entry.cause);

  PreviewOutcome outcome;
  int columns = 0, rows = 0, areas = 0;
  for (Piece* piece : chain) {
    if (!piece->hasSpecial()) continue;
    outcome.gathered.push_back(piece);
    const int type = piece->specialType();
    columns += type == kColumnSpecial;
    rows += type == kRowSpecial;
    areas += type == kAreaSpecial;
  }
  if (!outcome.gathered.empty()) {
    Piece& last = *chain.back();
    outcome.last = &last;
    const CellPosition at{last.row, last.column};
    highlight_(board_.at(at.row, at.column), true);
    last.effects.clear();
    if (columns > 0 || rows > 0) {
      // Area specials widen the lines instead of blasting.
      if (columns > 0) {
        // Two column specials and one area give w = 3: columns from two left to two right of the
        // last piece, five in all, less those off the board.
        const int w = columns + areas;
        markColumns(at.column - (w - 1), at.column + (w - 1), at);
        for (int c = at.column - (w - 1); c <= at.column + (w - 1); ++c)
          if (c >= 1 && c <= kColumns)
            last.effects.push_back({kLinearPowerupParticles, 90, centreOf(at.row, c).x, effectCentre_.y});
      }
      if (rows > 0) {
        const int h = rows + areas;
        markRows(at.row - (h - 1), at.row + (h - 1), at);
        for (int r = at.row - (h - 1); r <= at.row + (h - 1); ++r)
          if (r >= board_.windowBottomRow && r <= board_.windowTopRow)
            last.effects.push_back({kLinearPowerupParticles, 0, effectCentre_.x, centreOf(r, at.column).y});
      }
    } else {
      // The count is the radius, so two area specials mark a 5 by 5 square.
      markSquare(areas, at);
      const Point centre = centreOf(at.row, at.column);
      last.effects.push_back({kAreaPowerupParticles, 0, centre.x, centre.y, float(areas)});
    }
  }
  if (!outcome.gathered.empty() || !list.empty()) outcome.turned = react();
  queue_.clear();
  queued_.clear();
  return outcome;
}

}  // namespace hv
