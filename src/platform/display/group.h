#pragma once
// A group holds children drawn in order: the last child is drawn on top.
#include <memory>
#include <vector>

#include "platform/display/display_object.h"

namespace hv {

class Group : public DisplayObject {
 public:
  Group() : DisplayObject(Type::Group) {}
  ~Group() override;

  static std::shared_ptr<Group> create(Group* parent = nullptr);

  // Adds `child` on top (or at `index`, 0 = bottom), taking it from its old parent if any.
  void insert(std::shared_ptr<DisplayObject> child);
  void insert(int index, std::shared_ptr<DisplayObject> child);
  // Detaches `child`; returns the strong reference so the caller may keep it.
  std::shared_ptr<DisplayObject> remove(DisplayObject* child);
  void removeAll();

  int numChildren() const { return int(children_.size()); }
  const std::vector<std::shared_ptr<DisplayObject>>& children() const { return children_; }
  DisplayObject* child(int i) const { return children_.at(std::size_t(i)).get(); }
  int indexOf(const DisplayObject* child) const;

  // Depth-first search by name or tag, this group's subtree only.
  DisplayObject* findByName(std::string_view name) const;
  std::vector<DisplayObject*> findAllByTag(std::string_view tag) const;

  Bounds contentBounds() const override;
  bool hitsOwnBox(Point) const override { return false; }

  // When set, children outside the group's clip box are cut off (a scroll view's window).
  bool clipChildren = false;
  Bounds clipBox;  // local space

 private:
  std::vector<std::shared_ptr<DisplayObject>> children_;
};

// The root of the tree shown on screen.
class Stage : public Group {
 public:
  explicit Stage(Size content) : content_(content) {}
  Size contentSize() const { return content_; }
  void setContentSize(Size s) { content_ = s; }
  double now() const { return nowMs_; }
  void setNow(double ms) { nowMs_ = ms; }

 private:
  Size content_;
  double nowMs_ = 0;
};

// Makes a display object of type T in `parent` (or detached when parent is null).
template <typename T, typename... Args>
std::shared_ptr<T> make(Group* parent, Args&&... args) {
  auto object = std::make_shared<T>(std::forward<Args>(args)...);
  if (parent) parent->insert(object);
  return object;
}

}  // namespace hv
