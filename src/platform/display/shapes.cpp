/*
 * Hit-tests a circle by squared distance from its box's centre in local coordinates; the rim
 * counts as inside.
 */
#include "platform/display/shapes.h"

namespace hv {

bool Circle::hitsOwnBox(Point p) const {
  const Point local = contentToLocal(p);
  const Bounds box = localBox();
  const float cx = (box.xMin + box.xMax) / 2, cy = (box.yMin + box.yMax) / 2;
  const float dx = local.x - cx, dy = local.y - cy;
  return dx * dx + dy * dy <= radius * radius;
}

}  // namespace hv
