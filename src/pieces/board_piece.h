#pragma once
// A BoardPiece is whatever stands in a board cell: a display group that the game scene places at
// the cell centre. It holds the answers the rules ask for (type, id, the flags) and the operations
// the scene drives. Every operation has a do-nothing default, so a class implements only what it
// does; an attack that does nothing answers "not destroyed".
//
// The visible art lives in `sprite`; shape animations tween the scale of `sprite`, never of the
// piece. `bounds` is the invisible circle that takes touches.
#include <memory>
#include <string>
#include <vector>

#include "pieces/piece_type.h"
#include "platform/anim/tweens.h"
#include "platform/display/group.h"
#include "platform/display/shapes.h"

namespace hv {

// A particle effect a piece plays when it is removed (filled by powerups and boosters).
struct PieceEffect {
  std::string type;  // the particle description: "linear_powerup.json" or "area_powerup.json"
  float rotation = 0;
  float xPos = 0, yPos = 0;
  int size = 0;  // area effects only
};

struct PieceTraits {
  PieceType type = PieceType::Rororo;
  PieceId id;
  int score = 0;
  bool isMoveable = false;
  bool isSelectable = false;
  bool isHighlightable = false;
};

class BoardPiece : public Group {
 public:
  explicit BoardPiece(PieceTraits traits);

  // A piece with only its traits and an empty sprite: what the rules see, nothing drawn.
  static std::shared_ptr<BoardPiece> create(PieceTraits traits, float boundsRadius = 40);

  PieceType type;
  PieceId id;
  int score;
  bool isMoveable;
  bool isSelectable;
  bool isHighlightable;
  int row = 0, column = 0;

  std::shared_ptr<Circle> bounds;
  std::shared_ptr<Group> sprite;
  TweenHandle squishAnimation;
  std::string squishState = "back";  // "back", "squish" or "stretch"

  // Kept on the piece by the game scene.
  std::weak_ptr<DisplayObject> joining;  // link back to the previous chain piece
  std::weak_ptr<DisplayObject> bonus;    // bonus marker of every seventh chain piece
  std::vector<PieceEffect> effects;
  int spawnColumn = 0;
  bool isMoving = false;

  bool isRororo() const { return type == PieceType::Rororo; }
  // A Rororo under snow; only Rororos carry snow.
  virtual bool hasSnowCover() const { return false; }
  // The powerup type the piece carries (1 column, 2 row, 3 area), 0 for none.
  virtual int specialType() const { return 0; }
  bool hasSpecial() const { return specialType() != 0; }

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
  virtual void resetSpecial() {}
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

}  // namespace hv
