#pragma once
// Delivers touches to the display tree: the topmost object under the finger first, then the ones
// below it and the groups that hold them, until one handles it. An object with focus for a touch
// id gets that touch alone until it ends. What nobody handles goes to the runtime listeners.
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/input/touch_event.h"
#include "platform/listener_list.h"

namespace hv {

class DisplayObject;
class Group;

class TouchDispatcher {
 public:
  using RuntimeListener = std::function<bool(const TouchEvent&)>;

  explicit TouchDispatcher(Group& root) : root_(root) {}

  // Routes one event; returns true when someone handled it.
  bool dispatch(TouchEvent event);

  // Sends every later event of touch `id` to `object` alone (until ended or cancelled).
  void setFocus(const std::shared_ptr<DisplayObject>& object, int id = 0);
  void clearFocus(int id = 0);
  std::shared_ptr<DisplayObject> focus(int id = 0) const;

  // Gets what no object handled, until the handle is cancelled.
  ListenerHandle addRuntimeListener(RuntimeListener listener);
  int runtimeListenerCount() const { return runtime_.count(); }

  // Hears every event handed to dispatch() before it is delivered, swallowed ones included (the
  // attempt recorder), until the handle is cancelled.
  ListenerHandle addInputListener(std::function<void(const TouchEvent&)> listener);
  int inputListenerCount() const { return input_.count(); }

  // While blocked (a scene change is running) touches are swallowed.
  void setBlocked(bool blocked) { blocked_ = blocked; }
  bool isBlocked() const { return blocked_; }

  // Objects under content point (x, y) with a touch listener, front to back.
  std::vector<std::shared_ptr<DisplayObject>> objectsAt(float x, float y) const;

 private:
  Group& root_;
  std::map<int, std::weak_ptr<DisplayObject>> focus_;
  std::map<int, std::pair<float, float>> starts_;
  ListenerList<bool(const TouchEvent&)> runtime_;
  ListenerList<void(const TouchEvent&)> input_;
  bool blocked_ = false;
};

}  // namespace hv
