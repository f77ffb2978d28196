/*
 * Makes a weed that falls and lands like a Rororo but cannot be selected, and that goes at its
 * first hit. Its shape changes share one tween handle through startShape, and `wasAttacked` keeps
 * the answer to a hit from being given twice.
 */
#include "pieces/weed.h"

#include "pieces/particle_burst.h"
#include "pieces/piece_art.h"
#include "ui/sprite_sheets.h"

namespace hv {

Weed::Weed(PieceContext& context)
    : BoardPiece({.type = PieceType::Weed,
                  .id = std::string("weed"),
                  .score = 500,
                  .isMoveable = true,
                  .isSelectable = false,
                  .isHighlightable = true}),
      context_(context) {}

std::shared_ptr<Weed> Weed::create(PieceContext& context) {
  auto piece = std::make_shared<Weed>(context);
  buildPieceBody(*piece, 40, kRestScale);
  context.display.sheetImage(piece->sprite.get(), levelSprites, "weed");
  return piece;
}

// Also returns the sprite's `y` to 0, and runs each time it is called, even if the weed is already
// springing back.
void Weed::squishBack() {
  startShape(context_, *this, "back",
             {.time = 150, .ease = ease::linear, .y = 0.f, .xScale = kRestScale, .yScale = kRestScale});
}

// The weed stays stretched until another shape call, such as the landing squash, replaces this
// tween.
void Weed::stretch(double delay) {
  startShape(
      context_, *this, "stretch",
      {.time = 150, .delay = delay, .ease = context_.bounce(ease::outBack), .xScale = 0.4f, .yScale = 0.55f});
}

void Weed::simpleSquish(int fallCount) {
  // A fallCount of 5 gives an x scale of 0.55 + 0.05 = 0.6.
  startShape(context_, *this, "squish",
             {.time = 100,
              .ease = ease::linear,
              .xScale = 0.55f + 0.01f * float(fallCount),
              .yScale = 0.4f,
              .onComplete = [this] { squishBack(); }});
  context_.sound("fall", float(context_.cosmetic.random(0, 4)) * 0.1f);
}

bool Weed::attack(double /*delay*/, bool /*force*/) {
  // The scene removes a destroyed weed at once; a second hit of the same chain must not count it again.
  if (wasAttacked) return false;
  wasAttacked = true;
  return true;
}

std::shared_ptr<Group> Weed::createSplat() {
  return makeBurst(context_, {x, y}, "splash_particle.json",
                   {{"textureFileName", "graphics/weed_particle.png"},
                    {"maxParticles", 16},
                    {"startParticleSize", 35},
                    {"speedVariance", 320}});
}

}  // namespace hv
