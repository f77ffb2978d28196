#pragma once
// The common look of keys, plants and watering cans: a steady sparkle for as long as the piece
// lives, the same squash tweens around each class's resting scale, and the selection look (clear
// `isSelectable`, squash, come to the front; deselected: set it, spring back).
#include <memory>

#include "pieces/board_piece.h"
#include "pieces/piece_context.h"

namespace hv {

class SparklingPiece : public BoardPiece {
 public:
  SparklingPiece(PieceContext& context, PieceTraits traits, float restScale);

  float restScale() const { return restScale_; }
  std::shared_ptr<DisplayObject> sparkle;  // null while the game has no emitters

  void isSelected(bool selected) override;
  void squish() override;
  void squishBack() override;
  void simpleSquish(int fallCount = 1) override;

 protected:
  // Makes the touch circle, the art group and, on top, the sparkle; the art goes into `sprite`.
  void buildBody();

  PieceContext& context_;

 private:
  float restScale_;
};

}  // namespace hv
