#pragma once
// The busy indicator of the whole screen, as a phone shows it while a purchase or a post runs: a
// dimmed layer over everything that takes every touch, with the swirling chunks in its middle.
// Alerts still come in front of it, so the store's confirmation can be answered.
#include <memory>

#include "platform/display/group.h"
#include "platform/services/activity_indicator.h"

namespace hv {

class CVActivityIndicator;
class ParticleSystem;
class Runtime;

class ScreenActivityIndicator final : public ActivityIndicator {
 public:
  ScreenActivityIndicator(Runtime& runtime, ParticleSystem& particles);
  ~ScreenActivityIndicator() override;

  void show() override;
  void hide() override;
  bool isShowing() const override { return layer_ != nullptr; }
  // The layer while shown (named "activity"), or null.
  Group* layer() const { return layer_.get(); }

 private:
  Runtime& runtime_;
  ParticleSystem& particles_;
  std::shared_ptr<Group> layer_;
  std::shared_ptr<CVActivityIndicator> spinner_;
};

}  // namespace hv
