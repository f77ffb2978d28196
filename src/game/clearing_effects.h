#pragma once
// What clearing a chain does beyond the rules: the scene removes pieces with their splats, points
// and sounds; a test or a benchmark records the calls instead.
#include "board/board_cell.h"
#include "pieces/board_piece.h"

namespace hv {

class ClearingEffects {
 public:
  virtual ~ClearingEffects() = default;
  // Takes the piece out of the cell now and removes it after `delay` ms, scoring `points` when
  // positive; `keepBack` leaves the cell's mud.
  virtual void removeAt(BoardCell& cell, double delay, int points, bool keepBack = false) = 0;
  // Plays the particle effects the piece carries, after `delay` ms.
  virtual void fireEffects(BoardPiece& piece, double delay) = 0;
  // A chain piece with a bonus marker sends a powerup flying from where it stands.
  virtual void spawnFlyingPowerup(BoardPiece& from) = 0;
  // A plant of the chain was watered to its last stage at time `t`.
  virtual void plantGrown(BoardPiece& plant, double t) = 0;
  // The cell's powerup mark goes (the scene fades its highlight).
  virtual void unhighlight(BoardCell& cell) = 0;
};

}  // namespace hv
