/*
 * Drives the emitters from one frame listener: step() measures the time since the previous step,
 * drops freed emitters and updates those on the stage. Emitters built here draw their seeds from
 * one shared generator, so the order they are made in decides their sequences.
 */
#include "platform/particles/particle_system.h"

#include <algorithm>

#include "platform/runtime.h"

namespace hv {

ParticleSystem::ParticleSystem(Runtime& runtime, std::uint64_t seed)
    : runtime_(runtime), random_(seed), last_(runtime.now()) {
  listener_ = runtime_.addFrameListener([this] { step(); });
}

ParticleSystem::~ParticleSystem() = default;

std::shared_ptr<ParticleEmitter> ParticleSystem::emitter(Group* parent,
                                                         const ParticleDescription& description) {
  auto made = ParticleEmitter::create(parent, description, runtime_.resources(), random_);
  add(made);
  return made;
}

void ParticleSystem::add(const std::shared_ptr<ParticleEmitter>& emitter) {
  if (emitter) emitters_.push_back(emitter);
}

int ParticleSystem::emitterCount() const {
  return int(std::count_if(emitters_.begin(), emitters_.end(), [](const auto& e) { return !e.expired(); }));
}

void ParticleSystem::step() {
  const double now = runtime_.now();
  const double ms = now - last_;
  // Advanced even when emitters are skipped, so one that returns to the stage does not catch up on
  // the time it missed.
  last_ = now;
  std::erase_if(emitters_, [](const auto& e) { return e.expired(); });
  // Index loop over a count taken now: an emitter made while stepping waits for the next frame.
  const std::size_t count = emitters_.size();
  for (std::size_t i = 0; i < count; ++i) {
    auto emitter = emitters_[i].lock();
    if (!emitter || emitter->stage() != &runtime_.stage()) continue;
    emitter->update(ms);
  }
}

}  // namespace hv
