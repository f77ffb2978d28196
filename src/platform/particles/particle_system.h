#pragma once
// Steps every live particle emitter once a frame, after the tweens (one frame listener of the
// runtime). Emitters are held weakly: a removed and freed emitter drops out, and an emitter that
// is not on the runtime's stage stands still. The system must not outlive its runtime.
//
//   ParticleSystem particles(runtime);
//   auto sparks = particles.emitter(layer, ParticleDescription::load(runtime.resources(),
//   "game_particle.json"));
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/listener_list.h"
#include "platform/particles/particle_emitter.h"
#include "platform/random.h"

namespace hv {

class ParticleDescription;
class Runtime;

class ParticleSystem {
 public:
  // `seed` starts the effects' own generator, apart from the game's, so effects never change a board.
  explicit ParticleSystem(Runtime& runtime, std::uint64_t seed = 1);
  ~ParticleSystem();
  ParticleSystem(const ParticleSystem&) = delete;
  ParticleSystem& operator=(const ParticleSystem&) = delete;

  // Builds an emitter from `description` in `parent` and steps it from the next frame on.
  std::shared_ptr<ParticleEmitter> emitter(Group* parent, const ParticleDescription& description);
  // Steps an emitter made elsewhere as well.
  void add(const std::shared_ptr<ParticleEmitter>& emitter);

  // Emitters still alive (whether on the stage or not).
  int emitterCount() const;

 private:
  void step();
  Runtime& runtime_;
  Random random_;
  std::vector<std::weak_ptr<ParticleEmitter>> emitters_;
  ScopedListener listener_;
  double last_ = 0;
};

}  // namespace hv
