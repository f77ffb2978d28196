/*
 * Simulates particles in two parallel vectors, where index i of one holds what is drawn and index
 * i of the other how it changes. create() reads the settings and starts emission; each update()
 * then ages and moves the live particles, emits into the free room and last checks for
 * self-removal. Start and end values are drawn once at birth and turned into per-second rates, so
 * moving a particle needs no random numbers. Without settings, start() and update() return at
 * once.
 */
#include "platform/particles/particle_emitter.h"

#include <algorithm>
#include <cmath>

#include "platform/display/group.h"
#include "platform/display/resources.h"
#include "platform/particles/particle_description.h"

namespace hv {
namespace {
constexpr float kDegrees = 3.14159265358979f / 180.f;

float clamp01(float v) {
  return std::clamp(v, 0.f, 1.f);
}
}  // namespace

std::shared_ptr<ParticleEmitter> ParticleEmitter::create(Group* parent,
                                                         const ParticleDescription& description,
                                                         const Resources& resources, Random& random) {
  auto emitter = make<ParticleEmitter>(parent);
  // Drawn before the settings are checked, so a faulty description uses up one output too and the
  // seeds of later emitters do not depend on it.
  emitter->random_.seed(random.next());
  emitter->settings_ = readEmitterSettings(description);
  if (!emitter->settings_) return emitter;
  const auto& s = *emitter->settings_;
  emitter->blendMode = s.blend;
  // Without a texture name the renderer draws soft dots; a name that resolves to nothing is logged.
  if (!s.texture.empty()) emitter->texture_ = resources.image(s.texture);
  emitter->particles_.reserve(std::size_t(s.maxParticles));
  emitter->motion_.reserve(std::size_t(s.maxParticles));
  emitter->start();
  return emitter;
}

void ParticleEmitter::start() {
  if (!settings_) return;
  emitting_ = true;
  durationOver_ = false;
  elapsed_ = 0;
  emitCounter_ = 0;
}

// The duration clock halts as well and durationOver_ is left alone, so an emitter stopped before
// its duration ran out is not removed by autoRemove.
void ParticleEmitter::stop() {
  emitting_ = false;
}

float ParticleEmitter::spread() {
  return float(random_.random() * 2 - 1);
}

// The order of the spread() calls decides which random number goes to which property, so
// reordering them changes the effect a seed gives.
void ParticleEmitter::emitOne() {
  const auto& s = *settings_;
  Particle p;
  Motion m;
  m.life = std::max(0.f, s.lifespan + s.lifespanVariance * spread());

  const float angle = (s.angle + s.angleVariance * spread()) * kDegrees;
  if (s.mode == EmitterSettings::Mode::Gravity) {
    p.x = m.startX = s.sourceVarianceX * spread();
    p.y = m.startY = s.sourceVarianceY * spread();
    const float speed = s.speed + s.speedVariance * spread();
    m.velocityX = std::cos(angle) * speed;
    m.velocityY = std::sin(angle) * speed;
    m.radialAcceleration = s.radialAcceleration + s.radialAccelerationVariance * spread();
    m.tangentialAcceleration = s.tangentialAcceleration + s.tangentialAccelerationVariance * spread();
  } else {
    const float startRadius = std::max(0.f, s.maxRadius + s.maxRadiusVariance * spread());
    const float endRadius = std::max(0.f, s.minRadius + s.minRadiusVariance * spread());
    m.angle = angle;
    m.radius = startRadius;
    m.radiusDelta = m.life > 0 ? (endRadius - startRadius) / m.life : 0;
    // Converted here, so despite its name the field holds radians per second, as move() adds it to
    // an angle in radians.
    m.degreesPerSecond = (s.rotatePerSecond + s.rotatePerSecondVariance * spread()) * kDegrees;
    p.x = std::cos(angle) * startRadius;
    p.y = std::sin(angle) * startRadius;
  }

  auto channel = [&](float start, float startVar, float finish, float finishVar, float& value, float& delta) {
    value = clamp01(start + startVar * spread());
    const float end = clamp01(finish + finishVar * spread());
    // Going from 0.2 to 1 over a life of 2 s gives 0.4 per second; a life of zero gets no rate,
    // which avoids dividing by it.
    delta = m.life > 0 ? (end - value) / m.life : 0;
  };
  channel(s.startColor.r, s.startColorVariance.r, s.finishColor.r, s.finishColorVariance.r, p.color.r,
          m.colorDelta.r);
  channel(s.startColor.g, s.startColorVariance.g, s.finishColor.g, s.finishColorVariance.g, p.color.g,
          m.colorDelta.g);
  channel(s.startColor.b, s.startColorVariance.b, s.finishColor.b, s.finishColorVariance.b, p.color.b,
          m.colorDelta.b);
  channel(s.startColor.a, s.startColorVariance.a, s.finishColor.a, s.finishColorVariance.a, p.color.a,
          m.colorDelta.a);

  p.size = std::max(0.f, s.startSize + s.startSizeVariance * spread());
  // A negative finish size leaves sizeDelta at 0, so the particle keeps its start size.
  if (s.finishSize >= 0 && m.life > 0) {
    const float end = std::max(0.f, s.finishSize + s.finishSizeVariance * spread());
    m.sizeDelta = (end - p.size) / m.life;
  }
  p.rotation = s.rotationStart + s.rotationStartVariance * spread();
  if (m.life > 0) {
    const float end = s.rotationEnd + s.rotationEndVariance * spread();
    m.rotationDelta = (end - p.rotation) / m.life;
  }
  particles_.push_back(p);
  motion_.push_back(m);
}

void ParticleEmitter::move(Particle& p, Motion& m, float dt) const {
  const auto& s = *settings_;
  if (s.mode == EmitterSettings::Mode::Gravity) {
    // Radial acceleration pushes away from the emitter's origin; tangential acceleration acts a
    // quarter turn from it.
    float rx = p.x, ry = p.y;
    const float length = std::sqrt(rx * rx + ry * ry);
    // At the origin there is no outward direction: rx and ry stay 0, both accelerations drop out
    // and only gravity acts.
    if (length > 0) {
      rx /= length;
      ry /= length;
    }
    // The outward direction (1, 0) gives the tangent (0, 1), which is clockwise on screen with y
    // down.
    const float tx = -ry, ty = rx;
    const float ax = s.gravityX + rx * m.radialAcceleration + tx * m.tangentialAcceleration;
    const float ay = s.gravityY + ry * m.radialAcceleration + ty * m.tangentialAcceleration;
    m.velocityX += ax * dt;
    m.velocityY += ay * dt;
    p.x += m.velocityX * dt;
    p.y += m.velocityY * dt;
  } else {
    m.angle += m.degreesPerSecond * dt;
    m.radius = std::max(0.f, m.radius + m.radiusDelta * dt);
    p.x = std::cos(m.angle) * m.radius;
    p.y = std::sin(m.angle) * m.radius;
  }
  p.color.r = clamp01(p.color.r + m.colorDelta.r * dt);
  p.color.g = clamp01(p.color.g + m.colorDelta.g * dt);
  p.color.b = clamp01(p.color.b + m.colorDelta.b * dt);
  p.color.a = clamp01(p.color.a + m.colorDelta.a * dt);
  p.size = std::max(0.f, p.size + m.sizeDelta * dt);
  p.rotation += m.rotationDelta * dt;
}

void ParticleEmitter::update(double ms) {
  if (!settings_ || ms <= 0) return;
  const float dt = float(ms / 1000.0);

  // Age and move the live particles; a dead one takes the place of the last (draw order is free).
  for (std::size_t i = 0; i < particles_.size();) {
    Motion& m = motion_[i];
    m.age += dt;
    if (m.age >= m.life) {
      // Both vectors get the same swap to keep their indices matched. i stays put because the
      // particle moved in has not been aged yet.
      particles_[i] = particles_.back();
      motion_[i] = motion_.back();
      particles_.pop_back();
      motion_.pop_back();
      continue;
    }
    move(particles_[i], m, dt);
    ++i;
  }

  if (emitting_) {
    const auto& s = *settings_;
    const double interval = 1.0 / s.emissionRate();
    // Emission time is only banked while there is room, so a full emitter does not burst later.
    if (particleCount() < s.maxParticles) emitCounter_ += dt;
    // With 100 particles and a lifespan of 2 s the interval is 0.02 s: a 50 ms frame emits two and
    // carries 0.01 s over. New particles come after the aging pass, so they are first seen at
    // their starting point.
    while (particleCount() < s.maxParticles && emitCounter_ >= interval) {
      emitOne();
      emitCounter_ -= interval;
    }
    elapsed_ += dt;
    if (s.duration >= 0 && elapsed_ >= s.duration) {
      emitting_ = false;
      durationOver_ = true;
    }
  }

  if (autoRemove && durationOver_ && particles_.empty() && parent()) {
    // Removing may free this emitter: nothing of it is touched afterwards.
    const auto keepAlive = shared_from_this();
    removeSelf();
  }
}

}  // namespace hv
