/*
 * Keeps the two halves of the tree's links in step: a group owns its children through shared
 * pointers, and each child points back with a raw parent pointer. Insert and remove change both
 * sides together, so a child sits in one group at a time. Searches and bounds recurse through
 * nested groups.
 */
#include "platform/display/group.h"

#include <algorithm>
#include <limits>

namespace hv {

// A child may outlive its group when someone else holds it, so its back pointer is cleared here
// rather than left dangling.
Group::~Group() {
  for (auto& child : children_) child->parent_ = nullptr;
}

std::shared_ptr<Group> Group::create(Group* parent) {
  return make<Group>(parent);
}

void Group::insert(std::shared_ptr<DisplayObject> child) {
  insert(numChildren(), std::move(child));
}

void Group::insert(int index, std::shared_ptr<DisplayObject> child) {
  if (!child || child.get() == this) return;
  if (child->parent_) child->parent_->remove(child.get());
  // Clamped after the removal, which may have shortened this same list: moving the first of three
  // children to index 3 leaves two, so it goes in at 2.
  index = std::clamp(index, 0, numChildren());
  child->parent_ = this;
  children_.insert(children_.begin() + index, std::move(child));
}

std::shared_ptr<DisplayObject> Group::remove(DisplayObject* child) {
  auto it = std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == child; });
  if (it == children_.end()) return nullptr;
  // Taken out before the erase, so the object survives even if the list held its last reference.
  auto kept = std::move(*it);
  children_.erase(it);
  kept->parent_ = nullptr;
  return kept;
}

void Group::removeAll() {
  auto old = std::move(children_);
  children_.clear();
  for (auto& child : old) child->parent_ = nullptr;
}

int Group::indexOf(const DisplayObject* child) const {
  for (std::size_t i = 0; i < children_.size(); ++i) {
    if (children_[i].get() == child) return int(i);
  }
  return -1;
}

// A child is checked before its own subtree, and the first match wins; the group itself is not
// tested.
DisplayObject* Group::findByName(std::string_view wanted) const {
  for (const auto& c : children_) {
    if (c->name == wanted) return c.get();
    if (auto* g = dynamic_cast<const Group*>(c.get())) {
      if (auto* found = g->findByName(wanted)) return found;
    }
  }
  return nullptr;
}

std::vector<DisplayObject*> Group::findAllByTag(std::string_view wanted) const {
  std::vector<DisplayObject*> out;
  for (const auto& c : children_) {
    if (c->tag == wanted) out.push_back(c.get());
    if (auto* g = dynamic_cast<const Group*>(c.get())) {
      auto inner = g->findAllByTag(wanted);
      out.insert(out.end(), inner.begin(), inner.end());
    }
  }
  return out;
}

Bounds Group::contentBounds() const {
  constexpr float inf = std::numeric_limits<float>::infinity();
  // Starts inside out, so the first child counted sets all four edges.
  Bounds b{inf, inf, -inf, -inf};
  bool any = false;
  for (const auto& c : children_) {
    const Bounds cb = c->contentBounds();
    // Skips a child whose box is inside out. With none counted, the result is a zero-size box at
    // the group's origin. Hidden children count too, since isVisible is not looked at.
    if (cb.xMin > cb.xMax) continue;
    any = true;
    b.xMin = std::min(b.xMin, cb.xMin);
    b.yMin = std::min(b.yMin, cb.yMin);
    b.xMax = std::max(b.xMax, cb.xMax);
    b.yMax = std::max(b.yMax, cb.yMax);
  }
  if (!any) {
    const Point o = localToContent({0, 0});
    return {o.x, o.y, o.x, o.y};
  }
  return b;
}

}  // namespace hv
