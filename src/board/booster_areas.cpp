/*
 * Turns a booster and a target cell into marks on the board, then turns those marks into a plan of
 * hits. preview() wipes the old marks, checks the target with takesTarget() and highlights cells
 * through the shared PowerupAreas, letting specials react. clearing() takes no target: it reads
 * the highlights and delays left on the board, so it must follow a preview of the same booster,
 * before clear() or another preview wipes them.
 */
#include "board/booster_areas.h"

#include <algorithm>

namespace hv {
namespace {

constexpr double kBombWaitMs = 650;
constexpr double kBlasterWaitAfterMs = 450;
constexpr double kBasketWaitMs = 550;
constexpr double kWheelbarrowWaitMs = 650;

// Stump is the piece type that the header calls Rock.
bool isRockOrWeb(const Piece* piece) {
  return piece && (piece->type == PieceType::Stump || piece->type == PieceType::Web);
}

}  // namespace

std::optional<BoardBooster> boardBoosterNamed(std::string_view name) {
  // Compares against boardBoosterName(), so the spellings live in one place; the match is exact,
  // including case.
  for (BoardBooster booster :
       {BoardBooster::Bomb, BoardBooster::Blaster, BoardBooster::Basket, BoardBooster::Wheelbarrow})
    if (boardBoosterName(booster) == name) return booster;
  return std::nullopt;
}

std::string_view boardBoosterName(BoardBooster booster) {
  switch (booster) {
    case BoardBooster::Bomb:
      return "Bomb";
    case BoardBooster::Blaster:
      return "Blaster";
    case BoardBooster::Basket:
      return "Basket";
    case BoardBooster::Wheelbarrow:
      return "Wheelbarrow";
  }
  return "Bomb";
}

bool takesTarget(BoardBooster booster, const BoardModel& board, CellPosition target, bool tutorialOnly) {
  // Must come first, since at() dereferences the cell without a check and fails off the board.
  if (!board.inWindow(target.row, target.column)) return false;
  const BoardCell& cell = board.at(target.row, target.column);
  if (tutorialOnly && booster != BoardBooster::Wheelbarrow && !cell.isTutorial) return false;
  const Piece* piece = cell.object.get();
  switch (booster) {
    case BoardBooster::Bomb:
      return piece && piece->isHighlightable;
    // The one booster that accepts an empty cell, so its target may have no piece.
    case BoardBooster::Blaster:
      return true;
    case BoardBooster::Basket:
      return piece && piece->type == PieceType::Rororo;
    case BoardBooster::Wheelbarrow:
      return isRockOrWeb(piece);
  }
  return false;
}

bool hasTarget(BoardBooster booster, const BoardModel& board, bool tutorialOnly) {
  for (int r = board.windowBottomRow; r <= board.windowTopRow; ++r)
    for (int c = 1; c <= kColumns; ++c)
      if (takesTarget(booster, board, {r, c}, tutorialOnly)) return true;
  return false;
}

PieceEffect BoosterAreas::burst(CellPosition cell) const {
  const Point at = centreOf(cell);
  return {kAreaPowerupParticles, 0, at.x, at.y, kBoosterBurstSize};
}

void BoosterAreas::clear() {
  areas_.clear();
  board_.forEachInWindow([](BoardCell& cell) { cell.isSelected = false; });
}

BoosterAreas::Preview BoosterAreas::preview(BoardBooster booster, CellPosition target, bool tutorialOnly) {
  // Runs before the target is checked, so a refused target still removes the previous preview and
  // returns with marked false.
  clear();
  Preview outcome;
  if (!takesTarget(booster, board_, target, tutorialOnly)) return outcome;
  outcome.marked = true;
  BoardCell& cell = board_.at(target.row, target.column);
  // Null only for the Blaster, which checks it before use; the other boosters dereference it
  // because takesTarget() has already demanded a piece.
  Piece* piece = cell.object.get();
  cell.isSelected = true;
  switch (booster) {
    case BoardBooster::Bomb:
      areas_.highlight(cell, true);
      // Old effects go before the reaction and the burst is added after it, so the burst ends up
      // last in the list.
      piece->effects.clear();
      // The target fires as it is, whatever would turn it.
      if (piece->hasSpecial() && !piece->hasSnowCover()) {
        areas_.enqueue(piece, kCaughtBySquare);
        outcome.turned = areas_.react();
      }
      piece->effects.push_back(burst(target));
      break;
    case BoardBooster::Blaster: {
      areas_.highlight(cell, true);
      areas_.markColumns(target.column, target.column, target);
      areas_.markRows(target.row, target.row, target);
      // Runs once both lines are marked, so a single list reports the turned specials of the row
      // and the column.
      outcome.turned = areas_.react();
      if (piece) {
        const Point at = centreOf(target);
        piece->effects.push_back({kLinearPowerupParticles, 0, at.x, at.y});
        piece->effects.push_back({kLinearPowerupParticles, 90, at.x, at.y});
      }
      break;
    }
    case BoardBooster::Basket: {
      const PieceId kind = piece->id;
      board_.forEachInWindow([&](BoardCell& each) {
        Piece* rororo = each.object.get();
        if (!rororo || rororo->type != PieceType::Rororo || rororo->id != kind) return;
        areas_.highlight(each, true);
        // A special free of snow is queued to fire instead of getting a burst; a snowed one is
        // treated like a plain Rororo and gets the burst.
        if (rororo->hasSpecial() && !rororo->hasSnowCover())
          areas_.enqueue(rororo, kCaughtBySquare);
        else
          rororo->effects = {burst({each.row, each.column})};
      });
      // Waits until the scan has highlighted every Rororo of the kind. The result is dropped, so a
      // Basket preview reports nothing as turned.
      areas_.react(false);
      break;
    }
    case BoardBooster::Wheelbarrow: {
      // Only the target's own type is marked: aiming at a Web leaves every Stump alone.
      const PieceType type = piece->type;
      board_.forEachInWindow([&](BoardCell& each) {
        Piece* obstacle = each.object.get();
        if (!obstacle || obstacle->type != type) return;
        areas_.highlight(each, true);
        obstacle->effects = {burst({each.row, each.column})};
      });
      break;
    }
  }
  return outcome;
}

BoosterClearing BoosterAreas::clearing(BoardBooster booster) const {
  BoosterClearing plan;
  double latest = 0;
  board_.forEachInWindow([&](BoardCell& cell) {
    const Piece* piece = cell.object.get();
    // A highlight alone is not enough: a Blaster aimed at an empty cell highlights it, but there
    // is nothing there to hit.
    if (!cell.isHighlighted || !piece || !piece->isHighlightable) return;
    // Starts as a plain removal with the piece's score and no delay; the cases below change only
    // what differs for each booster.
    BoosterHit hit{{cell.row, cell.column}, BoosterAction::Remove, 0, piece->score, true};
    const bool snowed = piece->hasSnowCover();
    const bool rock = piece->type == PieceType::Stump;
    switch (booster) {
      case BoardBooster::Bomb:
        // Snow is tested first, so a covered piece loses its cover whatever its type. A Weed takes
        // a hit here, whereas the Blaster removes it outright.
        if (snowed)
          hit.action = BoosterAction::BreakSnow;
        else if (rock || piece->type == PieceType::Weed)
          hit.action = BoosterAction::Hit;
        break;
      case BoardBooster::Blaster:
        // The Blaster alone copies the delay left on the cell by the marking, so its hits can land
        // at different times.
        hit.delay = cell.delay;
        if (snowed)
          hit.action = BoosterAction::BreakSnow;
        else if (rock)
          hit.action = BoosterAction::Hit;
        break;
      case BoardBooster::Basket:
        if (snowed) {
          hit.action = BoosterAction::BreakSnow;
          hit.effects = false;
        }
        break;
      case BoardBooster::Wheelbarrow:
        hit.action = BoosterAction::Hit;
        break;
    }
    // Breaking snow scores nothing, so the piece's score set above is taken back.
    if (hit.action == BoosterAction::BreakSnow) hit.points = 0;
    latest = std::max(latest, hit.delay);
    plan.hits.push_back(hit);
  });
  switch (booster) {
    case BoardBooster::Bomb:
      plan.waitMs = kBombWaitMs;
      break;
    case BoardBooster::Blaster:
      // Counts from the last hit: with delays of 0, 80 and 240 the wait is 240 + 450 = 690 ms.
      // With no hits it is 450.
      plan.waitMs = latest + kBlasterWaitAfterMs;
      plan.restoreBarAtOnce = false;
      break;
    case BoardBooster::Basket:
      plan.waitMs = kBasketWaitMs;
      break;
    case BoardBooster::Wheelbarrow:
      plan.waitMs = kWheelbarrowWaitMs;
      break;
  }
  return plan;
}

}  // namespace hv
