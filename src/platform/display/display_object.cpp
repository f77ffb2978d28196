/*
 * Places a node in the display tree by following raw parent pointers up to the root. Transforms,
 * visibility and alpha are worked out afresh on each call, so a change to a parent shows in its
 * children with nothing to update. Reordering goes through the parent's remove and insert.
 */
#include "platform/display/display_object.h"

#include <algorithm>

#include "platform/display/group.h"

namespace hv {

Stage* DisplayObject::stage() {
  DisplayObject* node = this;
  while (node->parent_) node = node->parent_;
  // Null when the topmost node is not a Stage, as in a detached tree.
  return dynamic_cast<Stage*>(node);
}

int DisplayObject::index() const {
  return parent_ ? parent_->indexOf(this) : -1;
}

void DisplayObject::removeSelf() {
  if (parent_) parent_->remove(this);
}

void DisplayObject::toFront() {
  if (!parent_) return;
  Group* p = parent_;
  // remove clears parent_, hence the saved pointer, and the reference it returns keeps the object
  // alive until it is inserted again.
  auto self = p->remove(this);
  p->insert(std::move(self));
}

void DisplayObject::toBack() {
  if (!parent_) return;
  Group* p = parent_;
  auto self = p->remove(this);
  p->insert(0, std::move(self));
}

Affine DisplayObject::localTransform() const {
  // Applied right to left: scale, turn, then move. With scale 2, rotation 90 and x 100, local (10,
  // 0) becomes (20, 0), (0, 20), then (100, 20).
  return Affine::translate(x, y) * Affine::rotateDegrees(rotation) * Affine::scale(xScale, yScale);
}

Affine DisplayObject::contentTransform() const {
  Affine t = localTransform();
  for (const DisplayObject* p = parent_; p; p = p->parent_) t = p->localTransform() * t;
  return t;
}

Bounds DisplayObject::localBox() const {
  const float w = width(), h = height();
  return {-anchorX * w, -anchorY * h, (1 - anchorX) * w, (1 - anchorY) * h};
}

Bounds DisplayObject::contentBounds() const {
  const Bounds box = localBox();
  const Affine t = contentTransform();
  // All four corners are needed because a turn can make any of them the extreme: a 40x20 box
  // turned 90 degrees spans 20x40.
  const Point corners[4] = {t.apply({box.xMin, box.yMin}), t.apply({box.xMax, box.yMin}),
                            t.apply({box.xMin, box.yMax}), t.apply({box.xMax, box.yMax})};
  Bounds b{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
  for (const auto& c : corners) {
    b.xMin = std::min(b.xMin, c.x);
    b.yMin = std::min(b.yMin, c.y);
    b.xMax = std::max(b.xMax, c.x);
    b.yMax = std::max(b.yMax, c.y);
  }
  return b;
}

bool DisplayObject::isVisibleInTree() const {
  for (const DisplayObject* o = this; o; o = o->parent_) {
    if (!o->isVisible) return false;
  }
  return true;
}

float DisplayObject::effectiveAlpha() const {
  float a = 1;
  for (const DisplayObject* o = this; o; o = o->parent_) a *= o->alpha;
  return a;
}

bool DisplayObject::hitsOwnBox(Point p) const {
  // Testing in local space keeps the hit exact for turned objects, where contentBounds would be
  // too large.
  const Point local = contentToLocal(p);
  return localBox().contains(local);
}

}  // namespace hv
