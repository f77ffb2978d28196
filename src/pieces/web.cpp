/*
 * Makes a web that shrinks evenly when squashed and falls to one hit. Shape tweens act on the
 * inner `sprite`, whereas the entrance scales the piece itself, so the two can overlap without
 * disturbing each other.
 */
#include "pieces/web.h"

#include "pieces/particle_burst.h"
#include "pieces/piece_art.h"

namespace hv {

Web::Web(PieceContext& context)
    : BoardPiece({.type = PieceType::Web,
                  .id = std::string("web"),
                  .score = 100,
                  .isMoveable = false,
                  .isSelectable = false,
                  .isHighlightable = true}),
      context_(context) {}

std::shared_ptr<Web> Web::create(PieceContext& context) {
  auto piece = std::make_shared<Web>(context);
  buildPieceBody(*piece, 40, kRestScale);
  context.display.image(piece->sprite.get(), "web");
  return piece;
}

void Web::squish() {
  startShape(context_, *this, "squish",
             {.time = 150,
              .ease = context_.bounce(ease::outBack),
              .xScale = 0.4f,
              .yScale = 0.4f,
              .onComplete = [this] { squishBack(); }});
}

void Web::simpleSquish(int /*fallCount*/) {
  squish();
}

void Web::squishBack() {
  // Keeps a spring back that has already begun from being restarted by another call.
  if (squishState == "back") return;
  startShape(
      context_, *this, "back",
      {.time = 300, .ease = context_.bounce(ease::outBack), .xScale = kRestScale, .yScale = kRestScale});
}

// The first hit answers true and later ones false until reset, so one chain cannot count the web
// twice; force makes no difference.
bool Web::attack(double /*delay*/, bool /*force*/) {
  if (wasAttacked) return false;
  wasAttacked = true;
  return true;
}

std::shared_ptr<Group> Web::createSplat() {
  return makeBurst(context_, {x, y}, "splash_particle.json",
                   {{"textureFileName", "graphics/web_particle.png"},
                    {"sourcePositionVariancex", 40},
                    {"sourcePositionVariancey", 40},
                    {"maxParticles", 16},
                    {"startParticleSize", 35}});
}

double Web::spread() {
  // The start values must be set before the tween, which runs from them up to full size and
  // opacity.
  alpha = 0;
  xScale = yScale = 0.1f;
  context_.tweens.to(std::static_pointer_cast<DisplayObject>(shared_from_this()),
                     {.time = kSpreadMs,
                      .ease = context_.bounce(ease::outElastic),
                      .xScale = 1.f,
                      .yScale = 1.f,
                      .alpha = 1.f});
  // Returned at once, while the entrance is still running.
  return kSpreadMs;
}

}  // namespace hv
