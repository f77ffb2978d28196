#pragma once
// How the player asked the game to look and move: less motion, larger type, the HUD's controls
// mirrored for the left hand. A screen reads them as it opens (a popup as it opens, a level as it
// starts), so a switch changed in the settings shows in the next popup and the next level.
#include "platform/anim/easing.h"

namespace hv {

struct ViewOptions {
  // Large text grows each label by this much where it has the room, less where it has not.
  static constexpr float kLargeTextScale = 1.3f;
  // With reduced motion: the share of particles an emitter keeps, and how much shorter a popup's
  // opening is (and without its overshoot).
  static constexpr float kReducedParticleShare = 0.25f;
  static constexpr double kReducedOpenShare = 0.4;

  bool reducedMotion = false;
  bool largeText = false;
  bool leftHanded = false;

  float textScale() const { return largeText ? kLargeTextScale : 1.f; }
  // The ease of something that bounces or wobbles into place; with reduced motion it comes to rest
  // without overshooting.
  ease::Curve bounce(ease::Curve standard) const { return reducedMotion ? ease::outQuad : standard; }
  ease::Curve bounceIn(ease::Curve standard) const { return reducedMotion ? ease::inQuad : standard; }
};

}  // namespace hv
