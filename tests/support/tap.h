#pragma once
// A finger's tap on the middle of a display object, as the player would give it: down, one frame,
// up, one frame.
#include "platform/display/display_object.h"
#include "platform/input/touch_event.h"
#include "platform/runtime.h"

namespace hv::test {

inline void tapMiddle(Runtime& runtime, const DisplayObject& object) {
  const Bounds b = object.contentBounds();
  for (TouchPhase phase : {TouchPhase::Began, TouchPhase::Ended}) {
    TouchEvent e;
    e.phase = phase;
    e.x = e.xStart = (b.xMin + b.xMax) / 2;
    e.y = e.yStart = (b.yMin + b.yMax) / 2;
    runtime.queueTouch(e);
    runtime.frame();
  }
}

}  // namespace hv::test
