#pragma once
// A rock ("stump" to the rules): it stands fast and takes 4 - level hits, level 1 to 3 being the
// digit of its map token. Without force it takes at most one hit per chain; a powerup's area hits
// with force and so damages a rock a chain piece has just hit. Each surviving hit shows the next
// frame after the hit's delay; the hit that brings health to 0 destroys it.
//
// Art: frames "rock1", "rock2", "rock3" at scale 0.5, starting on frame `level`; burst texture
// "graphics/rock_particle.png". A rock never changes shape.
#include <memory>

#include "pieces/board_piece.h"
#include "pieces/piece_context.h"
#include "platform/display/sprite.h"

namespace hv {

class Rock : public BoardPiece {
 public:
  static constexpr float kRestScale = 0.5f;

  static std::shared_ptr<Rock> create(PieceContext& context, int level);
  Rock(PieceContext& context, int level);

  int level() const { return level_; }
  // Hits still needed to break the rock.
  int health;
  // Taken a hit during the chain now being resolved.
  bool wasAttacked = false;
  std::shared_ptr<Sprite> rock;  // the three frames inside `sprite`

  bool attack(double delay, bool force = false) override;
  void reset() override { wasAttacked = false; }
  std::shared_ptr<Group> createSplat() override;

 private:
  PieceContext& context_;
  int level_;
};

}  // namespace hv
