#include "platform/input/touch_dispatcher.h"

#include <algorithm>

#include "platform/display/group.h"

namespace hv {
namespace {

bool takesTouches(const DisplayObject& o) {
  const bool shown = o.isVisible && o.alpha > 0;
  return shown || o.isHitTestable;
}

// Appends the listeners under `p` in front-to-back order; returns true when something in this
// subtree was hit (so the enclosing groups join the list after it).
bool collect(const std::shared_ptr<DisplayObject>& node, Point p,
             std::vector<std::shared_ptr<DisplayObject>>& out) {
  if (!takesTouches(*node)) return false;
  bool hit = false;
  if (auto* group = dynamic_cast<Group*>(node.get())) {
    if (group->clipChildren) {
      const Point local = group->contentToLocal(p);
      if (!group->clipBox.contains(local)) return false;
    }
    const auto& children = group->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
      if (collect(*it, p, out)) hit = true;
    }
  } else {
    hit = node->hitsOwnBox(p);
  }
  if (hit && node->hasTouchListener()) out.push_back(node);
  return hit;
}

}  // namespace

std::vector<std::shared_ptr<DisplayObject>> TouchDispatcher::objectsAt(float x, float y) const {
  std::vector<std::shared_ptr<DisplayObject>> out;
  const Point p{x, y};
  const auto& children = root_.children();
  // Copy: a listener may change the tree while we deliver.
  const auto snapshot = children;
  for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) collect(*it, p, out);
  return out;
}

bool TouchDispatcher::dispatch(TouchEvent event) {
  input_.forEachUntil([&](const auto& listener) {
    listener(event);
    return false;
  });
  const bool ending = event.phase == TouchPhase::Ended || event.phase == TouchPhase::Cancelled;
  if (blocked_) {
    // A swallowed end still ends the touch, or its focus would take the next touch of that finger.
    if (ending) {
      focus_.erase(event.id);
      starts_.erase(event.id);
    }
    return true;
  }
  if (event.phase == TouchPhase::Began) starts_[event.id] = {event.x, event.y};
  if (auto it = starts_.find(event.id); it != starts_.end()) {
    event.xStart = it->second.first;
    event.yStart = it->second.second;
  }
  bool handled = false;

  auto focused = focus(event.id);
  if (focused) {
    event.target = focused;
    // The focused object owns the touch: nobody else sees it, whatever it answers.
    focused->dispatchTouch(event);
    handled = true;
  } else {
    for (auto& object : objectsAt(event.x, event.y)) {
      event.target = object;
      if (object->dispatchTouch(event)) {
        handled = true;
        break;
      }
    }
  }
  if (!handled) {
    event.target.reset();
    handled = runtime_.forEachUntil([&](const auto& listener) { return listener(event); });
  }
  if (ending) {
    focus_.erase(event.id);
    starts_.erase(event.id);
  }
  return handled;
}

void TouchDispatcher::setFocus(const std::shared_ptr<DisplayObject>& object, int id) {
  if (object)
    focus_[id] = object;
  else
    focus_.erase(id);
}

void TouchDispatcher::clearFocus(int id) {
  focus_.erase(id);
}

std::shared_ptr<DisplayObject> TouchDispatcher::focus(int id) const {
  auto it = focus_.find(id);
  return it == focus_.end() ? nullptr : it->second.lock();
}

ListenerHandle TouchDispatcher::addRuntimeListener(RuntimeListener listener) {
  return runtime_.add(std::move(listener));
}

ListenerHandle TouchDispatcher::addInputListener(std::function<void(const TouchEvent&)> listener) {
  return input_.add(std::move(listener));
}

}  // namespace hv
