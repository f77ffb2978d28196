/*
 * Puts one particle emitter in a group and switches the emitter and the group's visibility
 * together. The emitter is set only in create(), so start() and stop() need an indicator made
 * there.
 */
#include "ui/activity_indicator.h"

#include "platform/particles/particle_description.h"

namespace hv {

std::shared_ptr<CVActivityIndicator> CVActivityIndicator::create(ParticleSystem& particles,
                                                                 const Resources& resources, Group* parent) {
  auto indicator = std::make_shared<CVActivityIndicator>();
  if (parent) parent->insert(indicator);
  indicator->name = "activityIndicator";
  auto description = ParticleDescription::load(resources, kDescription);
  // The texture must be replaced before the emitter is made from this description on the next
  // line.
  description.override("textureFileName", kTexture);
  indicator->emitter_ = particles.emitter(indicator.get(), description);
  indicator->emitter_->rotation = 180;
  indicator->emitter_->stop();
  indicator->isVisible = false;
  return indicator;
}

void CVActivityIndicator::start() {
  running_ = true;
  isVisible = true;
  emitter_->start();
}

void CVActivityIndicator::stop() {
  running_ = false;
  emitter_->stop();
  isVisible = false;
}

}  // namespace hv
