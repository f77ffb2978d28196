#pragma once
// Turns touches into the chain: a touch on a selectable piece starts it, moving over a neighbour of
// the same kind extends it, moving back onto the second- or third-last piece shortens it, and
// lifting the finger anywhere resolves it. The chain takes the touch that began it (touch focus)
// and owns it until it ends or is cancelled, so no button or other finger can take its end;
// a chain started while another is held cancels the other first.
#include <memory>
#include <optional>

#include "pieces/board_piece.h"
#include "platform/input/touch_event.h"

namespace hv {

class BoardPiece;
class DisplayObject;
class GameScene;

class ChainInput {
 public:
  explicit ChainInput(GameScene& scene);

  // The listener on the pieces' bounds: "began" on a selectable piece starts a chain while the
  // player may draw; later phases of touches the chain does not hold draw nothing.
  bool onPieceTouch(BoardPiece& piece, const TouchEvent& event);
  // Drops the chain without a move and gives its touch back.
  void cancelChain();
  // The touch the chain holds, if any.
  std::optional<int> touchId() const { return touchId_; }

 private:
  // Every phase after "began" of the chain's touch, wherever the finger is.
  bool onChainTouch(const TouchEvent& event);
  // The piece whose bounds are the topmost thing under the finger, if it lies in the window.
  BoardPiece* pieceUnder(float x, float y) const;
  void releaseTouch();
  void begin(BoardPiece& piece);
  void moveOver(BoardPiece& piece);
  void add(BoardPiece& piece);
  void backUp(int count);
  void raiseFront(BoardPiece& piece);

  GameScene& scene_;
  // The focus holder of the chain's touch: outside the tree, so only focus reaches it.
  std::shared_ptr<DisplayObject> holder_;
  std::optional<int> touchId_;
};

}  // namespace hv
