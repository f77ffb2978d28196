#pragma once
// Settling the board after every clearing: pieces fall and slide into holes, new Rororos (and gems
// on drop levels) drop in from the spawn row, gems at the bottom are collected, a weed level's
// view moves down, a web may spread, flying powerups land, and the turn goes on.
#include <memory>

#include "board/settle_plan.h"

namespace hv {

class GameScene;

class Gravity {
 public:
  static constexpr double kPostStepMs = 200;
  static constexpr double kGemsCollectedMs = 1100;
  static constexpr double kPowerupsLandMs = 850;

  explicit Gravity(GameScene& scene) : scene_(scene) {}

  void settleBoard();
  // Animates a fall the model has already made.
  void animateFall(const Fall& fall);

 private:
  NewPiece refillPiece(int column);
  void descentCheck();
  void collectGems(double end);
  void webStep();
  void powerupStep();

  GameScene& scene_;
};

}  // namespace hv
