#pragma once
// Large text for a popup: every text of the window grows as far as it has the room. A text may grow
// up to `scale` times its size, but no further than keeps it inside its room (a button's label
// inside its button's picture less its rounded ends, the title on its ribbon's face, any other
// text on the window's paper) and a few units clear of every text, button and picture it was clear
// of before (a picture it stands wholly on is its backdrop). A text that is out of its room, or
// runs into something, at its own size keeps that size. So a label that fits in the standard game
// still fits, larger, and nothing that stood apart comes to overlap.
#include "platform/display/group.h"
#include "platform/geometry.h"

namespace hv {

struct LargeTextRooms {
  Bounds paper;                      // where the window's texts stand, in content space
  Bounds title;                      // the ribbon's face, for the text named "title"
  const DisplayObject* ignore[2]{};  // pictures behind everything (the window and its ribbon)
};

void enlargeTexts(Group& window, const LargeTextRooms& rooms, float scale);

// Whether two boxes share more than a sliver (half a unit) of area.
bool boxesOverlap(const Bounds& a, const Bounds& b);
// Whether `inner` lies within `outer`, give or take half a unit.
bool boxInside(const Bounds& inner, const Bounds& outer);

}  // namespace hv
