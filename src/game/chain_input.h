#pragma once
// Turns touches into the chain: a touch on a selectable piece starts it, moving over a neighbour of
// the same kind extends it, moving back onto the second- or third-last piece shortens it, and
// lifting the finger anywhere resolves it. The chain takes the touch that began it (touch focus)
// and owns it until it ends or is cancelled, so no button or other finger can take its end;
// a chain started while another is held cancels the other first.
//
// With tap-to-chain on, no finger holds the chain: a tap on a selectable piece starts it, a tap on
// a piece the finger would add (or back up onto) steps the chain as the finger would, a tap on the
// last piece resolves it, and any other tap, on the board or off it, cancels it. The keyboard
// (keyboard_play.*) steps and resolves a chain the same way in either mode. Between steps a ring
// pulses round the last piece, where the next step starts from.
#include <memory>
#include <optional>

#include "pieces/board_piece.h"
#include "platform/input/touch_event.h"
#include "platform/listener_list.h"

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
  // The step a tap or the keyboard makes onto `piece`: an empty chain starts on a selectable piece,
  // else the piece joins, or the chain backs up onto it, as when a finger moves over it. False when
  // nothing changed (the piece does not fit, is too far, is the last piece or lies further back).
  bool stepOnto(BoardPiece& piece);
  // Resolves a chain no finger holds, as lifting the finger would; false without one.
  bool finishChain();
  // Whether the player taps chains (the setting, read each time).
  bool tapsChains() const;
  // The ring round the last piece of a chain no finger holds, when there is one.
  DisplayObject* chainEndMarker() const { return marker_.get(); }
  // Stops listening; the scene's teardown.
  void teardown();
  // The touch the chain holds, if any.
  std::optional<int> touchId() const { return touchId_; }

 private:
  // Every phase after "began" of the chain's touch, wherever the finger is.
  bool onChainTouch(const TouchEvent& event);
  bool onPieceTap(BoardPiece& piece, const TouchEvent& event);
  // Every touch before it is delivered: one that begins off the board's pieces cancels a chain
  // that no finger holds.
  void onAnyTouch(const TouchEvent& event);
  // Keeps the ring on the last piece of a chain no finger holds.
  void updateMarker();
  // The piece whose bounds are the topmost thing under the finger, if it lies in the window.
  BoardPiece* pieceUnder(float x, float y) const;
  void releaseTouch();
  void begin(BoardPiece& piece);
  // True when the chain changed.
  bool moveOver(BoardPiece& piece);
  void add(BoardPiece& piece);
  void backUp(int count);
  void raiseFront(BoardPiece& piece);

  GameScene& scene_;
  // The focus holder of the chain's touch: outside the tree, so only focus reaches it.
  std::shared_ptr<DisplayObject> holder_;
  std::optional<int> touchId_;
  std::shared_ptr<DisplayObject> marker_;
  ScopedListener anyTouch_, frame_;
};

}  // namespace hv
