/*
 * Finds a chain to hint at, changes or fails the board when the plan says so, and pulses the
 * chain's pieces on a timer. findHint searches only when state.hintPieces is empty; that list
 * holds raw pointers, so it must be cleared before its pieces go.
 */
#include "game/idle_hint.h"

#include "board/hints.h"
#include "game/game_scene.h"
#include "platform/log.h"

namespace hv {

void IdleHint::findHint() {
  if (timer_.isActive()) return;
  if (scene_.state.hintPieces.empty()) {
    search();
    // A lost board leaves the list empty, and no timer starts.
    if (scene_.state.hintPieces.empty()) return;
  }
  timer_ = scene_.runtime.timers().after(kFirstHintMs, [this] { fired(); });
}

void IdleHint::search() {
  auto& board = scene_.board;
  HintPlan plan = findHintPlan(board, scene_.random);
  if (plan.outcome == HintOutcome::Lost) {
    scene_.greyPauseButton(true);
    scene_.failLevel();
    return;
  }
  for (const auto& change : plan.replacements) {
    BoardCell& cell = board.at(change.cell.row, change.cell.column);
    if (auto old = boardPiece(board.take(cell.row, cell.column))) {
      if (auto splat = old->createSplat()) scene_.layers.effects->insert(0, splat);
      old->reset();
      old->removeSelf();
    }
    auto rororo = scene_.newRororo(cell, change.kind);
    const Point at = scene_.cellCentre(cell.row, cell.column);
    rororo->x = at.x;
    rororo->y = at.y;
    board.place(rororo, cell.row, cell.column);
  }
  if (plan.outcome == HintOutcome::Rescued) log::line("No Matches Available. A Match has been created.");
  scene_.state.hintPieces.clear();
  // Looked up after the replacements, so the pointers name the new pieces.
  for (const auto& cell : plan.pieces)
    scene_.state.hintPieces.push_back(scene_.pieceAt(cell.row, cell.column));
}

void IdleHint::fired() {
  const bool on = !scene_.context.hintsOn || scene_.context.hintsOn();
  // Returning without a new timer ends the repeats until findHint starts one. A missing hintsOn
  // counts as on.
  if (!on) return;
  for (BoardPiece* piece : scene_.state.hintPieces) piece->hint();
  timer_ = scene_.runtime.timers().after(kRepeatMs, [this] { fired(); });
}

}  // namespace hv
