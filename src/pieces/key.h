#pragma once
// A key (drawn as a shovel) of kind 1 to 5: chained with a buried Rororo of its kind it digs it out
// and is used up (the pairing is the scene's). It never falls, is never hit, and shows a turning
// ring while selected.
//
// Art: the frame "shovel<kind>" at scale 0.45; the ring "sparkle2" at scale 0.6 behind it.
#include <memory>

#include "pieces/sparkling_piece.h"
#include "platform/display/image.h"

namespace hv {

class Key : public SparklingPiece {
 public:
  static constexpr float kRestScale = 0.45f;
  static constexpr double kRingTurnMs = 2000;

  static std::shared_ptr<Key> create(PieceContext& context, int kind);
  Key(PieceContext& context, int kind);

  int kind() const { return kind_; }
  // The kind's colour, channels 0..1.
  Color colour;
  // Shown while selected; it turns from the moment the key is made.
  std::shared_ptr<Image> selectionGraphic;

  void isSelected(bool selected) override;
  // The same burst as a Rororo of the key's kind.
  std::shared_ptr<Group> createSplat() override;

 private:
  void turnRing();

  int kind_;
};

}  // namespace hv
