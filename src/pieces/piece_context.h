#pragma once
// What a board piece needs from the running game: the display factory, the clock-driven tweens,
// the sound player and a generator for cosmetic draws (sound volumes). The game scene owns one and
// it outlives every piece it made.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/anim/tweens.h"
#include "platform/display/display.h"
#include "platform/random.h"

namespace hv {

class ParticleDescription;

// Plays a sound effect by id at a volume 0..1 (the game's PlaySoundEffect).
using SoundPlayer = std::function<void(std::string_view id, float volume)>;

// Builds a particle emitter from a description into `parent`; may be empty while the game has no
// particle system, and then bursts show their images only.
using EmitterFactory =
    std::function<std::shared_ptr<DisplayObject>(Group* parent, const ParticleDescription&)>;

struct PieceContext {
  Display& display;
  Tweens& tweens;
  SoundPlayer playSound;
  Random& cosmetic;
  EmitterFactory makeEmitter;
  bool reducedMotion = false;  // bounces without overshoot, no pulsing, steady hints

  // The ease of a bounce; with reduced motion it comes to rest without overshooting.
  ease::Curve bounce(ease::Curve standard) const { return reducedMotion ? ease::outQuad : standard; }

  void sound(std::string_view id, float volume = 1.0f) const {
    if (playSound) playSound(id, volume);
  }
};

}  // namespace hv
