#pragma once
// The gem of drop levels: it falls with the Rororos and is collected at the bottom row (by the
// scene). It cannot be chained, is never broken by a chain or a powerup's area and never changes
// shape, so every shape operation does nothing.
//
// Art: the frame "jewel" at scale 0.7; burst texture "graphics/sparkle.png".
#include <memory>

#include "pieces/board_piece.h"
#include "pieces/piece_context.h"

namespace hv {

class DropGem : public BoardPiece {
 public:
  static constexpr float kRestScale = 0.7f;

  static std::shared_ptr<DropGem> create(PieceContext& context);
  explicit DropGem(PieceContext& context);

  bool wasAttacked = false;

  bool attack(double, bool = false) override { return false; }
  void reset() override { wasAttacked = false; }
  // The burst where the gem is collected.
  std::shared_ptr<Group> createSplat() override;

 private:
  PieceContext& context_;
};

}  // namespace hv
