#pragma once
// A screen of the game. A scene is built fresh on every change: its constructor builds its view and
// starts what it needs; teardown() (or the destructor) stops its timers, tweens and listeners.
#include <any>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/display/group.h"

namespace hv {

// The parameter record handed to a scene: {Level = 5, showPlay = true, ...}.
class SceneParams {
 public:
  SceneParams() = default;
  SceneParams& set(const std::string& key, std::any value) {
    values_[key] = std::move(value);
    return *this;
  }
  bool has(const std::string& key) const { return values_.count(key) != 0; }
  template <typename T>
  std::optional<T> get(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    if (const T* v = std::any_cast<T>(&it->second)) return *v;
    return std::nullopt;
  }
  template <typename T>
  T get(const std::string& key, T fallback) const {
    return get<T>(key).value_or(std::move(fallback));
  }

 private:
  std::map<std::string, std::any> values_;
};

class Scene {
 public:
  Scene() : view_(std::make_shared<Group>()) {}
  virtual ~Scene() = default;
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  Group& view() { return *view_; }
  const std::shared_ptr<Group>& viewPtr() const { return view_; }
  // Called once when the scene is discarded, before its view leaves the tree.
  virtual void teardown() {}

 private:
  std::shared_ptr<Group> view_;
};

}  // namespace hv
