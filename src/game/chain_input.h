#pragma once
// Turns touches into the chain: a touch on a selectable piece starts it, moving over a neighbour of
// the same kind extends it, moving back onto the second- or third-last piece shortens it, and
// lifting the finger anywhere resolves it.
#include "pieces/board_piece.h"
#include "platform/input/touch_event.h"

namespace hv {

class BoardPiece;
class GameScene;

class ChainInput {
 public:
  explicit ChainInput(GameScene& scene) : scene_(scene) {}

  // The listener on the pieces' bounds: handles "began" and "moved" while the player may draw.
  bool onPieceTouch(BoardPiece& piece, const TouchEvent& event);
  // The listener for touches anywhere: the end of a drag.
  bool onDragEnd(const TouchEvent& event);
  // Drops the chain without a move.
  void cancelChain();

 private:
  void begin(BoardPiece& piece);
  void moveOver(BoardPiece& piece);
  void add(BoardPiece& piece);
  void backUp(int count);
  void raiseFront(BoardPiece& piece);

  GameScene& scene_;
};

}  // namespace hv
