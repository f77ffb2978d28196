#pragma once
// A weed: the target of weed levels. It cannot be chained, falls like a Rororo and is destroyed by
// the first hit of a neighbouring chain (one destruction, however many sides the chain touches).
//
// Art: the frame "weed" at scale 0.5; burst texture "graphics/weed_particle.png".
#include <memory>

#include "pieces/board_piece.h"
#include "pieces/piece_context.h"

namespace hv {

class Weed : public BoardPiece {
 public:
  static constexpr float kRestScale = 0.5f;

  static std::shared_ptr<Weed> create(PieceContext& context);
  explicit Weed(PieceContext& context);

  // Taken a hit during the chain now being resolved.
  bool wasAttacked = false;

  void squishBack() override;
  void stretch(double delay) override;
  void simpleSquish(int fallCount = 1) override;
  bool attack(double delay, bool force = false) override;
  void reset() override { wasAttacked = false; }
  std::shared_ptr<Group> createSplat() override;

 private:
  PieceContext& context_;
};

}  // namespace hv
