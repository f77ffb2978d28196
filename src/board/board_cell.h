#pragma once
// One position of the board: its rules state (enabled, fillable, the piece, the powerup marks) and
// the display objects the scene made for it. Without a scene the display handles stay empty.
#include <memory>
#include <string>

#include "pieces/board_piece.h"
#include "platform/anim/tweens.h"
#include "platform/display/image.h"
#include "platform/display/shapes.h"

namespace hv {

// What lies under the piece: mud, or the marker of a buried Rororo. Clearing the piece above
// either counts for the objective.
enum class CellBack { None, Mud, Buried };

struct BoardCell {
  int row = 0, column = 0;
  bool isEnabled = true;
  bool isFillable = true;
  std::shared_ptr<BoardPiece> object;

  bool isHighlighted = false;
  int multiplier = 1;
  double delay = 0;
  bool isTutorial = false;
  bool isSelected = false;

  CellBack back = CellBack::None;
  std::shared_ptr<DisplayObject> backImage;  // the mud image or the buried marker
  std::shared_ptr<DisplayObject> front;      // the dirt over a buried Rororo
  std::string borderTile;                    // frame name of an out-of-play cell's wall

  std::shared_ptr<Group> view;  // the cell's group in the cell layer
  std::shared_ptr<Image> background;
  std::shared_ptr<RoundedRect> highlight;
  TweenHandle highlightFade;

  bool isEmpty() const { return !object; }
};

}  // namespace hv
