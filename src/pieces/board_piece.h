#pragma once
// A BoardPiece is whatever the game puts into a board cell: the rules' Piece (board/piece.h) and a
// display group that the game scene places at the cell centre, with the operations the scene
// drives. Every operation has a do-nothing default, so a class implements only what it does; an
// attack that does nothing answers "not destroyed".
//
// The visible art lives in `sprite`; shape animations tween the scale of `sprite`, never of the
// piece. `bounds` is the invisible circle that takes touches.
#include <memory>
#include <string>
#include <vector>

#include "board/piece.h"
#include "platform/anim/tweens.h"
#include "platform/display/group.h"
#include "platform/display/shapes.h"

namespace hv {

class BoardPiece : public Piece, public Group {
 public:
  explicit BoardPiece(PieceTraits traits);

  // A piece with only its traits, an empty sprite and its touch circle: nothing drawn.
  static std::shared_ptr<BoardPiece> create(PieceTraits traits, float boundsRadius = 40);

  using Piece::type;  // the piece's class, not the display object's

  std::shared_ptr<Circle> bounds;
  std::shared_ptr<Group> sprite;
  TweenHandle squishAnimation;
  std::string squishState = "back";  // "back", "squish" or "stretch"

  // Kept on the piece by the game scene.
  std::weak_ptr<DisplayObject> joining;  // link back to the previous chain piece
  std::weak_ptr<DisplayObject> bonus;    // bonus marker of every seventh chain piece
  int spawnColumn = 0;
  bool isMoving = false;

  virtual void isSelected(bool) {}
  virtual void squish() {}
  virtual void squishBack() {}
  virtual void stretch(double /*delay*/) {}
  virtual void simpleSquish(int /*fallCount*/ = 1) {}
  // True when this hit destroys the piece; the scene then removes it.
  virtual bool attack(double /*delay*/, bool /*force*/ = false) { return false; }
  virtual void reset() {}
  // The burst shown where the piece goes; the caller inserts it into the effects layer.
  virtual std::shared_ptr<Group> createSplat();
  virtual void addSpecial(int /*type*/) {}
  virtual void addSnow() {}
  virtual void removeSnow(double /*delay*/) {}
  virtual void hint() {}
  // Stops a running hint after its current pulse.
  virtual void endHint() {}
  // The entrance of a new web; answers its length in ms.
  virtual double spread() { return 0; }
  // True when the watering completes the plant.
  virtual bool waterPlant(double /*delay*/) { return false; }
};

// The game's piece behind a rules piece; nullptr for nullptr or a piece the game did not make.
BoardPiece* boardPiece(Piece* piece);
const BoardPiece* boardPiece(const Piece* piece);
std::shared_ptr<BoardPiece> boardPiece(const std::shared_ptr<Piece>& piece);

}  // namespace hv
