#pragma once
// Building blocks shared by the obstacle and helper pieces (weeds, rocks, webs, keys, plants, cans,
// gems): the touch circle and art group, shape tweens, the steady sparkle and the bursts.
#include <memory>
#include <string>

#include "pieces/board_piece.h"
#include "pieces/piece_context.h"

namespace hv {

// Gives a piece its invisible touch circle and an empty art group (`sprite`) at its resting scale.
void buildPieceBody(BoardPiece& piece, float boundsRadius, float restScale);

// Starts a shape tween on the piece's `sprite`: the running one is cancelled first and the new one
// kept in `squishAnimation`.
void startShape(PieceContext& context, BoardPiece& piece, const char* state, TweenOptions options);

// The steady sparkle of keys, plants and cans ("game_particle.json" with "graphics/sparkle.png"),
// turned by 180 degrees; it lives as long as `parent`. Null while the game has no emitters.
std::shared_ptr<DisplayObject> addSteadySparkle(PieceContext& context, Group* parent);

// The burst of a Rororo of `kind` at `at`: its splat image that grows and fades, and its chunks.
std::shared_ptr<Group> makeKindSplat(PieceContext& context, Point at, int kind);

// A burst with nothing in it, at `at`, that still removes itself like every burst.
std::shared_ptr<Group> makeEmptySplat(PieceContext& context, Point at);

// Runs `action` after `delay` ms unless `owner` is gone by then.
void afterDelay(PieceContext& context, const std::shared_ptr<DisplayObject>& owner, double delay,
                std::function<void()> action);

}  // namespace hv
