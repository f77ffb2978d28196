#pragma once
// The numbers of a particle description, checked and in the emitter's units. Times are seconds,
// angles degrees, lengths content units, colours 0..1, as the particle designer writes them.
// Angles are measured in the emitter's local space, y down: 0 points right, 90 points down.
// sourcePositionx/y (where the designer's canvas put the emitter) are ignored: x, y place it.
#include <optional>
#include <string>

#include "platform/display/display_object.h"

namespace hv {

class ParticleDescription;

struct ColorVariance {
  float r = 0, g = 0, b = 0, a = 0;
};

struct EmitterSettings {
  enum class Mode { Gravity, Radial };
  Mode mode = Mode::Gravity;
  int maxParticles = 0;
  float lifespan = 1, lifespanVariance = 0;
  float duration = -1;  // -1: emits for ever
  float angle = 0, angleVariance = 0;

  // Gravity mode.
  float speed = 0, speedVariance = 0;
  float sourceVarianceX = 0, sourceVarianceY = 0;
  float gravityX = 0, gravityY = 0;
  float radialAcceleration = 0, radialAccelerationVariance = 0;
  float tangentialAcceleration = 0, tangentialAccelerationVariance = 0;

  // Radial mode: particles start at maxRadius from the origin and move to minRadius while turning.
  float maxRadius = 0, maxRadiusVariance = 0;
  float minRadius = 0, minRadiusVariance = 0;
  float rotatePerSecond = 0, rotatePerSecondVariance = 0;

  Color startColor, finishColor;
  ColorVariance startColorVariance, finishColorVariance;
  float startSize = 0, startSizeVariance = 0;
  float finishSize = -1, finishSizeVariance = 0;  // -1: the start size all life long
  float rotationStart = 0, rotationStartVariance = 0;
  float rotationEnd = 0, rotationEndVariance = 0;

  BlendMode blend = BlendMode::Normal;
  std::string texture;  // logical name of the particle picture

  // Particles per second: maxParticles over one lifespan.
  float emissionRate() const { return float(maxParticles) / lifespan; }
};

// Maps a pair of GL blend factors (blendFuncSource, blendFuncDestination) to a blend mode:
// (770,1) and (1,1) add, (774,0), (0,768) and (774,771) multiply, (1,769) screens, the rest is normal.
BlendMode blendModeOf(int source, int destination);

// Reads and checks a description. On a fault it logs one line naming the description and the key
// and returns nothing.
std::optional<EmitterSettings> readEmitterSettings(const ParticleDescription& description);

}  // namespace hv
