#pragma once
// A particle emitter built from a particle-designer description (gravity or radial mode). It is a
// display object: its particles live in its local space and are drawn with its texture and blend.
// ParticleSystem steps every live emitter once a frame.
#include <memory>
#include <vector>

#include "platform/display/display_object.h"
#include "platform/display/image_source.h"

namespace hv {

struct Particle {
  float x = 0, y = 0;  // local space of the emitter
  float size = 0;      // diameter in content units
  float rotation = 0;  // degrees
  Color color;
};

class ParticleEmitter : public DisplayObject {
 public:
  ParticleEmitter() : DisplayObject(Type::Emitter) {}

  const std::vector<Particle>& particles() const { return particles_; }
  const ImageSource& texture() const { return texture_; }

 protected:
  std::vector<Particle> particles_;
  ImageSource texture_;
};

}  // namespace hv
