#pragma once
// Changes between scenes by name. A change builds the new scene at once (hidden), and about 50 ms
// later discards the current scene and shows the new one. A request made while a change is running
// is ignored, and touches are blocked until the change is over. Each change writes one log line.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/scene/scene.h"

namespace hv {

class Timers;
class TouchDispatcher;

class SceneManager {
 public:
  using Factory = std::function<std::shared_ptr<Scene>(const SceneParams&)>;
  static constexpr double kChangeDelayMs = 50;

  // `changed` hears each time a new scene has replaced the one on screen.
  SceneManager(Group& root, Timers& timers, TouchDispatcher& touches, std::function<void()> changed = {});
  ~SceneManager();

  void registerScene(const std::string& name, Factory factory);
  // Returns false when the request is ignored (a change is running, or the name is unknown).
  bool gotoScene(const std::string& name, SceneParams params = {});

  bool isChanging() const { return bool(next_); }
  Scene* current() const { return current_.get(); }
  const std::string& currentName() const { return currentName_; }
  // The group that holds the shown scene (what a crash report photographs).
  Group& view() { return *view_; }
  // Discards the shown scene (at exit).
  void clear();

 private:
  void finishChange();
  Group& root_;
  Timers& timers_;
  TouchDispatcher& touches_;
  std::function<void()> changed_;
  std::shared_ptr<Group> view_;
  std::map<std::string, Factory> factories_;
  std::shared_ptr<Scene> current_, next_;
  std::string currentName_, nextName_;
};

}  // namespace hv
