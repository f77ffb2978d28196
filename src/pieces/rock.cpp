/*
 * Counts hits on a rock and shows the damage later: attack settles `health` and its answer at
 * once, then leaves the frame, chips and sound to a delayed action. `wasAttacked` blocks further
 * unforced hits until reset clears it.
 */
#include "pieces/rock.h"

#include "pieces/particle_burst.h"
#include "pieces/piece_art.h"
#include "ui/sprite_sheets.h"

namespace hv {

// Level 1 gives health 3 and level 3 gives health 1, so a rock that starts out more cracked breaks
// sooner.
Rock::Rock(PieceContext& context, int level)
    : BoardPiece({.type = PieceType::Stump,
                  .id = std::string("stump"),
                  .score = 100,
                  .isMoveable = false,
                  .isSelectable = false,
                  .isHighlightable = true}),
      health(4 - level),
      context_(context),
      level_(level) {}

std::shared_ptr<Rock> Rock::create(PieceContext& context, int level) {
  auto piece = std::make_shared<Rock>(context, level);
  buildPieceBody(*piece, 40, kRestScale);
  // The frames are stepped one per hit, never played.
  piece->rock = context.display.sprite(piece->sprite.get(), levelSprites, {"rock1", "rock2", "rock3"},
                                       {{"rock", {1, 2, 3}, 1000, 1}});
  piece->rock->setFrame(level);
  return piece;
}

bool Rock::attack(double delay, bool force) {
  if (wasAttacked && !force) return false;
  // Already broken: the scene has its answer and removes the rock; no further hit breaks it again.
  if (health <= 0) return false;
  health -= 1;
  // The breaking hit leaves before the delayed step, so the frame never passes 3: level 1 shows
  // frames 2 and 3, then breaks on its third hit.
  if (health <= 0) return true;
  wasAttacked = true;
  afterDelay(context_, rock, delay, [this] {
    rock->setFrame(rock->frame() + 1);
    if (parent()) parent()->insert(createSplat());
    context_.sound("rock", 1.0f);
  });
  return false;
}

std::shared_ptr<Group> Rock::createSplat() {
  return makeBurst(context_, {x, y}, "splash_particle.json",
                   {{"textureFileName", "graphics/rock_particle.png"},
                    {"sourcePositionVariancex", 40},
                    {"sourcePositionVariancey", 40}});
}

}  // namespace hv
