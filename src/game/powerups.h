#pragma once
// Powerups of the game scene: a chain piece with a bonus marker sends a powerup flying; after the
// board settles each one lands on a Rororo and makes it a special; while a chain is drawn its
// specials gather at its last piece and the cells they will clear light up.
#include <optional>
#include <set>
#include <vector>

#include "board/powerup_areas.h"
#include "game/flying_powerup.h"
#include "pieces/board_piece.h"

namespace hv {

class GameScene;

class Powerups {
 public:
  static constexpr double kAppearMs = 350;
  static constexpr double kRiseMs = 200;
  static constexpr float kRise = 45;
  static constexpr double kFlightMsPerUnit = 1.75;
  static constexpr double kMaxFlightMs = 800;

  explicit Powerups(GameScene& scene) : scene_(scene) {}

  // A powerup rises from the content position `from`; type 0 takes the chain's direction.
  void spawnFlyingPowerup(Point from, int type = 0);
  // Every pending powerup flies to `cell`, to its preset target or to a random Rororo without a
  // special (reserved for it at once); one that finds no such Rororo is dropped.
  void landFlyingPowerups(std::optional<CellPosition> cell = std::nullopt);
  // The pending powerups vanish without landing.
  void dropFlyingPowerups();
  // Marks what the chain (and the listed specials) will clear and gathers the chain's specials.
  void previewChain(std::vector<Reaction> list = {});

  // The marks for the boosters.
  PowerupAreas areas();

 private:
  std::optional<CellPosition> randomTarget(const std::set<const BoardPiece*>& reserved);
  void tutorialTarget(FlyingPowerup& powerup, std::size_t entry) const;
  void fly(FlyingPowerup& powerup, CellPosition target);

  GameScene& scene_;
};

}  // namespace hv
