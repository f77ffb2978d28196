#pragma once
// A particle emitter built from a particle-designer description (gravity or radial mode). It is a
// display object: its particles live in its local space and are drawn with its texture and blend.
// ParticleSystem steps every live emitter once a frame; update() steps one by hand.
//
//   auto sparks = ParticleEmitter::create(layer, description, resources, random);
//   sparks->update(16.7);  // ms
//   sparks->stop();        // no new particles; the live ones finish
#include <memory>
#include <optional>
#include <vector>

#include "platform/display/display_object.h"
#include "platform/display/image_source.h"
#include "platform/particles/emitter_settings.h"
#include "platform/random.h"

namespace hv {

class Group;
class ParticleDescription;
class Resources;

struct Particle {
  float x = 0, y = 0;  // local space of the emitter
  float size = 0;      // diameter in content units
  float rotation = 0;  // degrees
  Color color;
};

class ParticleEmitter : public DisplayObject {
 public:
  ParticleEmitter() : DisplayObject(Type::Emitter) {}

  // Builds an emitter in `parent` (detached when null), emitting at once. A faulty description is
  // logged and gives an emitter that emits nothing. The emitter draws its own generator's seed from
  // `random`, so it never holds on to it.
  static std::shared_ptr<ParticleEmitter> create(Group* parent, const ParticleDescription& description,
                                                 const Resources& resources, Random& random);

  const std::vector<Particle>& particles() const { return particles_; }
  const ImageSource& texture() const { return texture_; }

  // Moves every particle `ms` on, lets the old ones die and emits new ones.
  void update(double ms);
  // Starts emitting again from the beginning of the duration.
  void start();
  // No new particles; the live ones finish their lives.
  void stop();

  bool isEmitting() const { return emitting_; }
  int particleCount() const { return int(particles_.size()); }
  // False when the description was faulty.
  bool isValid() const { return settings_.has_value(); }
  const std::optional<EmitterSettings>& settings() const { return settings_; }

  // When set, the emitter removes itself from its parent once its duration is over and its last
  // particle has died.
  bool autoRemove = false;

  bool hitsOwnBox(Point) const override { return false; }

 protected:
  std::vector<Particle> particles_;
  ImageSource texture_;

 private:
  // What a particle needs besides what is drawn.
  struct Motion {
    float age = 0, life = 0;  // seconds
    float startX = 0, startY = 0;
    float velocityX = 0, velocityY = 0;
    float radialAcceleration = 0, tangentialAcceleration = 0;
    float angle = 0, radius = 0, radiusDelta = 0, degreesPerSecond = 0;  // radial mode
    Color colorDelta;
    float sizeDelta = 0, rotationDelta = 0;  // per second
  };

  float spread();  // -1..1
  void emitOne();
  void move(Particle& p, Motion& m, float dt) const;

  std::optional<EmitterSettings> settings_;
  std::vector<Motion> motion_;
  Random random_{0};
  bool emitting_ = false;
  bool durationOver_ = false;
  double elapsed_ = 0;      // seconds since start()
  double emitCounter_ = 0;  // seconds of emission not yet turned into particles
};

}  // namespace hv
