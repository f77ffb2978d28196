#pragma once
// A plant of growth stage 1 to 4 (the digit of its map token): each watering can in a resolved
// chain grows it one stage, and the watering that reaches stage 4 completes it. A completed plant
// answers every further watering with false and stays as it is, so it is counted once.
//
// Art: the frames "plant0" to "plant3" at scale 0.5, starting on frame `stage`.
#include <memory>

#include "pieces/sparkling_piece.h"
#include "platform/display/sprite.h"

namespace hv {

class Plant : public SparklingPiece {
 public:
  static constexpr float kRestScale = 0.5f;
  static constexpr int kGrownHealth = 3;

  static std::shared_ptr<Plant> create(PieceContext& context, int stage);
  Plant(PieceContext& context, int stage);

  // Stages grown so far: stage - 1, so 0 to 3; fully grown at 3.
  int health;
  bool isGrown() const { return health >= kGrownHealth; }
  std::shared_ptr<Sprite> plant;  // the four stage frames inside `sprite`

  // Forgets the "plant" identity that the completing watering lent it.
  void reset() override { id = {}; }
  std::shared_ptr<Group> createSplat() override;
  // True only for the watering that completes the plant.
  bool waterPlant(double delay) override;
};

}  // namespace hv
