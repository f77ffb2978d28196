/*
 * Drives the matchable piece through three separate kinds of animation: shape tweens on `sprite`,
 * exposure tweens on the face for the hint, and an endless pulse on the powerup mark. Each has its
 * own handle, so one can be cancelled without touching the others. Rule flags such as `isMoveable`
 * change at once, while pictures and sounds may follow after a delay. Callbacks capture a bare
 * `this`, so their tweens are tied to an object of the piece or given a weak owner.
 */
#include "pieces/rororo.h"

#include "pieces/piece_art.h"

#include <fmt/format.h>

#include <array>

#include "pieces/particle_burst.h"
#include "platform/display/image.h"
#include "ui/sprite_sheets.h"

namespace hv {
namespace {

// Numbering starts at 1, as the sheet's frame names do: the prefix "object_3_" with a count of 15
// gives "object_3_1" to "object_3_15".
std::vector<std::string> frameNames(const std::string& prefix, int count) {
  std::vector<std::string> names;
  for (int i = 1; i <= count; ++i) names.push_back(fmt::format("{}{}", prefix, i));
  return names;
}

std::vector<int> allFrames(int count) {
  std::vector<int> frames;
  for (int i = 1; i <= count; ++i) frames.push_back(i);
  return frames;
}

}  // namespace

Color Rororo::kindColour(int kind) {
  static constexpr std::array<std::array<int, 3>, 5> kColours{
      {{255, 155, 0}, {255, 216, 98}, {214, 0, 30}, {142, 30, 139}, {40, 140, 30}}};
  // Keeps kind - 1 inside the five-entry table; any other kind gets a default colour.
  if (kind < 1 || kind > 5) return {};
  const auto& c = kColours[std::size_t(kind - 1)];
  return Color::rgb255(c[0], c[1], c[2]);
}

Rororo::Rororo(PieceContext& context, int kind)
    : BoardPiece({.type = PieceType::Rororo,
                  .id = kind,
                  .score = 100,
                  .isMoveable = true,
                  .isSelectable = true,
                  .isHighlightable = true}),
      colour(kindColour(kind)),
      context_(context),
      kind_(kind) {}

std::shared_ptr<Rororo> Rororo::create(PieceContext& context, int kind) {
  auto piece = std::make_shared<Rororo>(context, kind);
  piece->bounds = make<Circle>(piece.get(), kBoundsRadius);
  piece->bounds->isVisible = false;
  piece->bounds->isHitTestable = true;
  piece->sprite = make<Group>(piece.get());
  piece->sprite->xScale = piece->sprite->yScale = kRestScale;
  piece->rororo = context.display.sprite(piece->sprite.get(), levelSprites,
                                         frameNames(fmt::format("object_{}_", kind), 15),
                                         {{"open", allFrames(15), 600, 1}});
  piece->rororo->setSequence("open");
  return piece;
}

// Every shape change passes through here, so a new one replaces the one before, even when that one
// is still waiting out its delay.
void Rororo::shape(const char* state, TweenOptions options) {
  squishAnimation.cancel();
  squishState = state;
  squishAnimation = context_.tweens.to(sprite, std::move(options));
}

void Rororo::isSelected(bool selected) {
  if (selected) {
    // Under snow the face does not open; the squash and the move to the front still happen.
    if (!hasSnow) {
      rororo->setSequence("open");
      rororo->setFrame(2);
      rororo->play();
    }
    isSelectable = false;
    squish();
    toFront();
  } else {
    rororo->setFrame(1);
    isSelectable = true;
    squishBack();
  }
}

// One call runs the whole squash: 150 ms in, then the completion starts squishBack for another 150
// ms.
void Rororo::squish() {
  // A buried Rororo stays put in its dirt.
  if (type == PieceType::Caged) return;
  // With reduced motion the squish is smaller and eases in without overshooting.
  const bool calm = context_.reducedMotion;
  shape("squish", {.time = 150,
                   .ease = calm ? ease::outQuad : ease::outBack,
                   .xScale = calm ? 0.6f : 0.65f,
                   .yScale = calm ? 0.55f : 0.52f,
                   .onComplete = [this] { squishBack(); }});
}

// Has no completion of its own, so it ends the sequence, and it also brings the sprite's `y` back
// to 0.
void Rororo::squishBack() {
  shape("back", {.time = 150, .ease = ease::linear, .y = 0.f, .xScale = kRestScale, .yScale = kRestScale});
}

// Nothing springs back from here: the sprite stays tall and narrow until another shape call. The
// running tween is cancelled right away, not after `delay`.
void Rororo::stretch(double delay) {
  shape("stretch", {.time = 150,
                    .delay = delay,
                    .ease = context_.reducedMotion ? ease::outQuad : ease::outBack,
                    .xScale = 0.42f,
                    .yScale = 0.52f});
}

// A longer fall lands wider: fallCount 3 gives an x scale of 0.55 + 0.03 = 0.58, with the same
// height.
void Rororo::simpleSquish(int fallCount) {
  shape("squish", {.time = 100,
                   .ease = ease::linear,
                   .xScale = 0.55f + 0.01f * float(fallCount),
                   .yScale = 0.4f,
                   .onComplete = [this] { squishBack(); }});
  // A draw of 3 plays at volume 0.3, and a draw of 0 makes a silent landing.
  context_.sound("fall", float(context_.cosmetic.random(0, 4)) * 0.1f);
}

void Rororo::setExposure(float value) {
  rororo->fillEffect.kind = FillEffect::Kind::Exposure;
  rororo->fillEffect.exposure = value;
}

void Rororo::hint() {
  setExposure(0);
  // Zero opens the gate in hintPulse; at the resting value of 3 no pulse would start.
  hintCount = 0;
  hintPulse();
}

void Rororo::hintPulse() {
  // Checked only between pulses, so endHint lets the current pulse finish: the count goes from 3
  // to 4 and the next call returns here.
  if (hintCount >= 3) return;
  auto apply = [this](float v) { setExposure(v); };
  // A value tween has no display object to follow, so the piece is passed as its owner; being
  // weak, the reference does not keep the piece alive.
  std::weak_ptr<void> owner = weak_from_this();
  if (context_.reducedMotion) {
    // One slow glow instead of three pulses: it brightens, holds and fades once.
    hintCount = 3;
    // The hold is the second tween's delay: 400 up, 1000 held and 400 down make 1800 ms, as long
    // as three pulses of 600 ms.
    hintTransition = context_.tweens.value(
        0, kHintExposure,
        {.time = kCalmHintRampMs,
         .ease = ease::inOutQuad,
         .onComplete =
             [this, apply, owner] {
               hintTransition = context_.tweens.value(
                   kHintExposure, 0,
                   {.time = kCalmHintRampMs, .delay = kCalmHintHoldMs, .ease = ease::inOutQuad}, apply,
                   owner);
             }},
        apply, owner);
    return;
  }
  hintTransition = context_.tweens.value(0, kHintExposure,
                                         {.time = 300,
                                          .ease = ease::outBack,
                                          .onComplete =
                                              [this, apply, owner] {
                                                // Storing the fading half in the same handle lets
                                                // reset cancel whichever half is running.
                                                hintTransition = context_.tweens.value(kHintExposure, 0,
                                                                                       {.time = 300,
                                                                                        .ease = ease::outBack,
                                                                                        .onComplete =
                                                                                            [this] {
                                                                                              ++hintCount;
                                                                                              hintPulse();
                                                                                            }},
                                                                                       apply, owner);
                                              }},
                                         apply, owner);
}

void Rororo::reset() {
  if (hintTransition.isActive()) {
    hintTransition.cancel();
    hintTransition = {};
    // Cancelling stops the tween part way, so the brightness has to be put back by hand.
    setExposure(0);
  }
}

std::shared_ptr<Group> Rororo::createSplat() {
  return makeKindSplat(context_, {x, y}, kind_);
}

// Each run starts the next in the opposite direction, so the mark swings between 0.5 and its peak,
// 500 ms each way, until dropSpecial cancels it.
void Rororo::pulseSpecial(bool up) {
  if (!special.foreground) return;
  // With reduced motion the mark stands still at its middle size.
  if (context_.reducedMotion) {
    // Halfway between the pulse's ends: 0.5 and 0.6 give 0.55 for type 3, 0.5 and 0.8 give 0.65
    // for the others.
    const float still = special.type == 3 ? 0.55f : 0.65f;
    special.foreground->xScale = special.foreground->yScale = still;
    return;
  }
  const float peak = special.type == 3 ? 0.6f : 0.8f;
  const float to = up ? peak : 0.5f;
  special.animation = context_.tweens.to(
      special.foreground,
      {.time = 500, .ease = ease::inOutQuad, .xScale = to, .yScale = to, .onComplete = [this, up] {
         pulseSpecial(!up);
       }});
}

void Rororo::addSpecial(int type) {
  // A Rororo carries one overlay at most, so an earlier one and its pulse go first.
  dropSpecial();
  auto& display = context_.display;
  special.group = display.group(nullptr);
  auto back = display.sprite(special.group.get(), levelSprites, frameNames("Powerup_active_", 11),
                             {{"active", allFrames(11), 800, 0}});
  back->xScale = back->yScale = 0.5f;
  back->play();
  // Types 1 and 2 share one image, turned by 90 degrees for type 1; any other type gets the
  // animated area mark.
  if (type == 1 || type == 2) {
    special.foreground = display.image(special.group.get(), "special");
    special.foreground->rotation = type == 1 ? 90.f : 0.f;
  } else {
    auto area = display.sprite(special.group.get(), levelSprites, frameNames("Powerup_area_", 11),
                               {{"area", allFrames(11), 800, 0}});
    area->play();
    special.foreground = area;
  }
  special.foreground->xScale = special.foreground->yScale = 0.5f;
  // Remembered so that resetSpecial can restore the mark's own angle after it has been turned.
  special.r1 = special.foreground->rotation;
  special.type = type;
  // Takes the art's place in the child order, which moves the art up by one; the lower bound keeps
  // the index from going negative.
  insert(std::max(0, indexOf(sprite.get())), special.group);
  pulseSpecial(true);
  toFront();
}

// Brings an overlay that was moved, turned or placed in another group back to its place on this
// piece, leaving its pulse running.
void Rororo::resetSpecial() {
  if (!special.group) return;
  special.group->x = 0;
  special.group->y = 0;
  special.group->rotation = 0;
  // Take it out first: the art's index is only right once the overlay is no child any more.
  special.group->removeSelf();
  insert(std::max(0, indexOf(sprite.get())), special.group);
  special.foreground->rotation = special.r1;
}

void Rororo::dropSpecial() {
  if (!special.group) return;
  special.animation.cancel();
  special.group->removeSelf();
  // The fresh value drops the references and makes specialType answer 0 again.
  special = {};
}

void Rororo::addSnow() {
  hasSnow = true;
  isMoveable = false;
  // As a child of `sprite`, the cover squashes and stretches together with the face.
  snow = context_.display.image(sprite.get(), fmt::format("snow{}", kind_));
}

// The piece is free to move as soon as this is called, although the cover stays visible until
// `delay` has passed.
void Rororo::removeSnow(double delay) {
  hasSnow = false;
  isMoveable = true;
  auto cover = snow;
  // With the member emptied now, a second call during the wait returns below, so the burst and
  // sound come once.
  snow.reset();
  if (!cover) return;
  // The snow image belongs to the piece, so the wait ends quietly when the piece is gone.
  std::weak_ptr<DisplayObject> weakCover = cover;
  context_.tweens.to(cover, {.time = 0, .delay = delay, .onComplete = [this, weakCover] {
                               if (auto c = weakCover.lock()) c->removeSelf();
                               if (parent()) parent()->insert(createSnowParticles());
                               context_.sound("snow", 1.0f);
                             }});
}

std::shared_ptr<Group> Rororo::createSnowParticles() {
  return makeBurst(context_, {x, y}, "snow_particle.json",
                   {{"textureFileName", "graphics/snow_particle.png"}});
}

}  // namespace hv
