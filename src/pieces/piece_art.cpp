/*
 * Builds the parts that pieces have in common: a hidden circle that still takes touches, a scaled
 * art group, one shape tween at a time, and the sparkle and bursts. The kind splat adds its image
 * to a group from makeBurst, while the empty one makes its own group and has to ask removeAfter
 * for its removal.
 */
#include "pieces/piece_art.h"

#include <fmt/format.h>

#include "pieces/particle_burst.h"
#include "platform/particles/particle_description.h"

namespace hv {

void buildPieceBody(BoardPiece& piece, float boundsRadius, float restScale) {
  piece.bounds = make<Circle>(&piece, boundsRadius);
  piece.bounds->isVisible = false;
  piece.bounds->isHitTestable = true;
  piece.sprite = make<Group>(&piece);
  piece.sprite->xScale = piece.sprite->yScale = restScale;
}

void startShape(PieceContext& context, BoardPiece& piece, const char* state, TweenOptions options) {
  // The handle remembers a single tween, so the old one must be cancelled before it is
  // overwritten; otherwise both would go on pulling at the same sprite.
  piece.squishAnimation.cancel();
  piece.squishState = state;
  piece.squishAnimation = context.tweens.to(piece.sprite, std::move(options));
}

std::shared_ptr<DisplayObject> addSteadySparkle(PieceContext& context, Group* parent) {
  if (!context.makeEmitter) return nullptr;
  auto sparkle = ParticleDescription::load(context.display.resources(), "game_particle.json");
  sparkle.override("textureFileName", "graphics/sparkle.png");
  auto emitter = context.makeEmitter(parent, sparkle);
  if (emitter) emitter->rotation = 180;
  return emitter;
}

std::shared_ptr<Group> makeKindSplat(PieceContext& context, Point at, int kind) {
  auto group = makeBurst(context, at, "splash_particle.json",
                         {{"textureFileName", fmt::format("graphics/{}_chunk.png", kind)}});
  auto splat = context.display.image(nullptr, fmt::format("{}-splat", kind));
  // Index 0 puts the splat ahead of whatever makeBurst has already placed in the group.
  group->insert(0, splat);
  splat->xScale = splat->yScale = 0.01f;
  context.tweens.to(splat, {.time = 200, .ease = ease::outQuad, .xScale = 0.5f, .yScale = 0.5f});
  // Growth ends at 200 ms, the splat holds until 300 and is gone by 400, long before the group's
  // own removal.
  context.tweens.to(splat, {.time = 100, .delay = 300, .alpha = 0.f});
  return group;
}

std::shared_ptr<Group> makeEmptySplat(PieceContext& context, Point at) {
  auto group = std::make_shared<Group>();
  group->x = at.x;
  group->y = at.y;
  removeAfter(context, group, kBurstLifeMs);
  return group;
}

void afterDelay(PieceContext& context, const std::shared_ptr<DisplayObject>& owner, double delay,
                std::function<void()> action) {
  // A property-less tween on the owner: it ends quietly when the owner is freed first.
  context.tweens.to(owner, {.time = 0, .delay = delay, .onComplete = std::move(action)});
}

}  // namespace hv
