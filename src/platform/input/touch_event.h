#pragma once
// One touch of one finger, in content units. A mouse is a finger with id 0.
#include <memory>

namespace hv {

class DisplayObject;

enum class TouchPhase { Began, Moved, Ended, Cancelled };

struct TouchEvent {
  TouchPhase phase = TouchPhase::Began;
  float x = 0, y = 0;            // where the finger is now
  float xStart = 0, yStart = 0;  // where it went down
  int id = 0;
  std::weak_ptr<DisplayObject> target;  // the object the event is delivered to (none for runtime listeners)
};

}  // namespace hv
