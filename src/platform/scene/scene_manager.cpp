#include "platform/scene/scene_manager.h"

#include "platform/anim/timers.h"
#include "platform/input/touch_dispatcher.h"
#include "platform/log.h"

namespace hv {

SceneManager::SceneManager(Group& root, Timers& timers, TouchDispatcher& touches,
                           std::function<void()> changed)
    : root_(root),
      timers_(timers),
      touches_(touches),
      changed_(std::move(changed)),
      view_(make<Group>(&root)) {
  view_->name = "sceneView";
}

SceneManager::~SceneManager() {
  clear();
}

void SceneManager::registerScene(const std::string& name, Factory factory) {
  factories_[name] = std::move(factory);
}

bool SceneManager::gotoScene(const std::string& name, SceneParams params) {
  if (next_) return false;
  auto it = factories_.find(name);
  if (it == factories_.end()) {
    log::line("Scene \"{}\" does not exist", name);
    return false;
  }
  touches_.setBlocked(true);
  std::shared_ptr<Scene> scene;
  try {
    scene = it->second(params);
  } catch (...) {
    // A scene that fails to build must not leave the game deaf to touches.
    touches_.setBlocked(false);
    throw;
  }
  if (!scene) {
    touches_.setBlocked(false);
    log::line("Scene \"{}\" could not be built", name);
    return false;
  }
  next_ = std::move(scene);
  nextName_ = name;
  next_->view().isVisible = false;
  view_->insert(next_->viewPtr());
  timers_.after(kChangeDelayMs, [this] { finishChange(); });
  return true;
}

void SceneManager::finishChange() {
  if (!next_) return;
  if (current_) {
    current_->teardown();
    current_->view().removeSelf();
  }
  current_ = std::move(next_);
  currentName_ = nextName_;
  current_->view().isVisible = true;
  touches_.setBlocked(false);
  log::line("Scene: {}", currentName_);
  if (changed_) changed_();
}

void SceneManager::clear() {
  if (next_) {
    next_->teardown();
    next_->view().removeSelf();
    next_.reset();
  }
  if (current_) {
    current_->teardown();
    current_->view().removeSelf();
    current_.reset();
  }
  touches_.setBlocked(false);
}

}  // namespace hv
