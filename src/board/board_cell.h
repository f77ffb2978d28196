#pragma once
// One position of the board as the rules see it: enabled, fillable, the piece, the powerup marks
// and what lies under the piece. The game keeps the cell's display objects apart (game/cell_view.h).
#include <memory>

#include "board/piece.h"

namespace hv {

// What lies under the piece: mud, or the marker of a buried Rororo. Clearing the piece above
// either counts for the objective.
enum class CellBack { None, Mud, Buried };

struct BoardCell {
  int row = 0, column = 0;
  bool isEnabled = true;
  bool isFillable = true;
  std::shared_ptr<Piece> object;

  bool isHighlighted = false;
  int multiplier = 1;
  double delay = 0;
  bool isTutorial = false;
  bool isSelected = false;

  CellBack back = CellBack::None;

  bool isEmpty() const { return !object; }
};

}  // namespace hv
