#pragma once
// The activity indicator shown while a login or a purchase runs: chunks swirling round a ring
// ("loading_animation.json" with "graphics/5_chunk.png", shown turned upside down). It is built
// stopped and hidden; start() shows it and starts the particles, stop() stops them and hides it.
#include <memory>

#include "platform/display/group.h"
#include "platform/particles/particle_system.h"

namespace hv {

class CVActivityIndicator : public Group {
 public:
  static constexpr const char* kDescription = "loading_animation.json";
  static constexpr const char* kTexture = "graphics/5_chunk.png";

  static std::shared_ptr<CVActivityIndicator> create(ParticleSystem& particles, const Resources& resources,
                                                     Group* parent);

  void start();
  void stop();
  bool isRunning() const { return running_; }
  ParticleEmitter& emitter() { return *emitter_; }

 private:
  std::shared_ptr<ParticleEmitter> emitter_;
  bool running_ = false;
};

}  // namespace hv
