#include "platform/scene/scene_manager.h"

#include "platform/anim/timers.h"
#include "platform/display/display.h"
#include "platform/input/touch_dispatcher.h"
#include "platform/log.h"

namespace hv {

SceneManager::SceneManager(Group& root, Timers& timers, TouchDispatcher& touches,
                           std::function<void()> changed, Display* display)
    : root_(root),
      timers_(timers),
      touches_(touches),
      changed_(std::move(changed)),
      display_(display),
      view_(make<Group>(&root)) {
  view_->name = "sceneView";
}

SceneManager::~SceneManager() {
  clear();
}

void SceneManager::registerScene(const std::string& name, Factory factory, Sheets sheets) {
  factories_[name] = {std::move(factory), std::move(sheets)};
}

bool SceneManager::gotoScene(const std::string& name, SceneParams params) {
  if (isChanging()) return false;
  auto it = factories_.find(name);
  if (it == factories_.end()) {
    log::line("Scene \"{}\" does not exist", name);
    return false;
  }
  std::optional<std::vector<std::string>> sheets;
  if (it->second.sheets && display_ && display_->waitsForSheets()) {
    sheets = it->second.sheets(params);
    if (!sheets) {
      log::line("Scene \"{}\" could not be built", name);
      return false;
    }
  }
  // A scene whose sheets are not all textures yet is built once the scene before has gone and they
  // are (see the header); one whose are, at once.
  if (sheets && !display_->sheetsReady(*sheets)) {
    touches_.setBlocked(true);
    waiting_ = Waiting{name, std::move(params), std::move(*sheets), false, ++waits_};
    timers_.after(kChangeDelayMs, [this] { leaveForWaiting(); });
    return true;
  }
  touches_.setBlocked(true);
  std::shared_ptr<Scene> scene;
  try {
    scene = it->second.factory(params);
  } catch (...) {
    abandonChange({});
    throw;
  }
  if (!scene) {
    abandonChange(name);
    return false;
  }
  next_ = std::move(scene);
  nextName_ = name;
  next_->view().isVisible = false;
  view_->insert(next_->viewPtr());
  timers_.after(kChangeDelayMs, [this] { finishChange(); });
  return true;
}

void SceneManager::discard(std::shared_ptr<Scene>& scene) {
  if (!scene) return;
  scene->teardown();
  scene->view().removeSelf();
  scene.reset();
}

void SceneManager::abandonChange(const std::string& name) {
  removeCover();
  touches_.setBlocked(false);
  if (!name.empty()) log::line("Scene \"{}\" could not be built", name);
}

void SceneManager::leaveForWaiting() {
  if (!waiting_ || waiting_->leftOld) return;
  discard(current_);
  currentName_.clear();
  waiting_->leftOld = true;
  display_->useSheets(waiting_->sheets);
  // The scene before's pictures go now, before the next one's sheets are decoded beside them.
  if (changed_) changed_();
  if (cover_) {
    shownCover_ = cover_();
    if (shownCover_) view_->insert(shownCover_);
  }
  display_->whenPicturesReady([this, id = waiting_->id] { showWaiting(id); });
}

void SceneManager::showWaiting(int id) {
  if (!waiting_ || waiting_->id != id) return;
  Waiting change = std::move(*waiting_);
  waiting_.reset();
  std::shared_ptr<Scene> scene;
  try {
    scene = factories_.at(change.name).factory(change.params);
  } catch (...) {
    abandonChange({});
    throw;
  }
  if (!scene) {
    abandonChange(change.name);
    return;
  }
  // Built hidden, behind the cover, it shows once the pictures it has asked for are in too.
  next_ = std::move(scene);
  nextName_ = change.name;
  next_->view().isVisible = false;
  view_->insert(next_->viewPtr());
  finishChange();
}

void SceneManager::removeCover() {
  if (!shownCover_) return;
  shownCover_->removeSelf();
  shownCover_.reset();
}

void SceneManager::finishChange() {
  if (!next_) return;
  // In a window the new scene waits, hidden, until the pictures it named are textures, so that its
  // first frame decodes none of them; the scene before (or the cover) shows meanwhile.
  if (display_ && display_->waitsForSheets() && !display_->picturesReady()) {
    display_->whenPicturesReady([this, scene = std::weak_ptr<Scene>(next_)] {
      if (!scene.expired() && scene.lock() == next_) finishChange();
    });
    return;
  }
  discard(current_);
  removeCover();
  current_ = std::move(next_);
  currentName_ = nextName_;
  current_->view().isVisible = true;
  touches_.setBlocked(false);
  log::line("Scene: {}", currentName_);
  if (changed_) changed_();
}

void SceneManager::clear() {
  waiting_.reset();
  removeCover();
  discard(next_);
  discard(current_);
  touches_.setBlocked(false);
}

}  // namespace hv
