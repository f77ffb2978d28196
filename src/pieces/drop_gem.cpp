/*
 * Gives the gem its fixed traits, puts its picture into the piece body, and replaces the empty
 * default splat with a particle burst at the gem's position.
 */
#include "pieces/drop_gem.h"

#include "pieces/particle_burst.h"
#include "pieces/piece_art.h"
#include "ui/sprite_sheets.h"

namespace hv {

DropGem::DropGem(PieceContext& context)
    : BoardPiece({.type = PieceType::Gem,
                  .id = std::string("gem"),
                  .score = 1000,
                  .isMoveable = true,
                  .isSelectable = false,
                  .isHighlightable = false}),
      context_(context) {}

std::shared_ptr<DropGem> DropGem::create(PieceContext& context) {
  auto piece = std::make_shared<DropGem>(context);
  // The constructor leaves `sprite` null, so the body has to be built before the image that goes
  // into it.
  buildPieceBody(*piece, 40, kRestScale);
  context.display.sheetImage(piece->sprite.get(), levelSprites, "jewel");
  return piece;
}

std::shared_ptr<Group> DropGem::createSplat() {
  return makeBurst(context_, {x, y}, "splash_particle.json",
                   {{"textureFileName", "graphics/sparkle.png"},
                    {"maxParticles", 16},
                    {"startParticleSize", 35},
                    {"speedVariance", 320}});
}

}  // namespace hv
