#pragma once
// A watering can: chained with plants it waters each of them once; it is never cleared, never
// hit and never falls, and stays for the whole level.
//
// Art: the frame "can" (a watering can) at scale 0.45; "lock" is the padlock of locked tabs and areas.
#include <memory>

#include "pieces/sparkling_piece.h"

namespace hv {

class WateringCan : public SparklingPiece {
 public:
  static constexpr float kRestScale = 0.45f;

  static std::shared_ptr<WateringCan> create(PieceContext& context);
  explicit WateringCan(PieceContext& context);

  // Forgets the chain identity the scene lent it when it started a chain.
  void reset() override { id = {}; }
  std::shared_ptr<Group> createSplat() override;
};

}  // namespace hv
