#include "ui/large_text.h"

#include <algorithm>
#include <vector>

#include "platform/display/image.h"
#include "platform/display/text.h"
#include "ui/buttons.h"

namespace hv {
namespace {

constexpr float kSliver = 0.5f;
constexpr int kSteps = 12;  // sizes tried between the largest and the text's own

struct Parts {
  std::vector<Text*> texts;
  std::vector<DisplayObject*> blockers;  // buttons and pictures, each as a whole
};

void collect(Group& group, Parts& parts, const LargeTextRooms& rooms) {
  for (const auto& child : group.children()) {
    DisplayObject* object = child.get();
    if (object == rooms.ignore[0] || object == rooms.ignore[1]) continue;
    if (auto* text = dynamic_cast<Text*>(object)) {
      parts.texts.push_back(text);
    } else if (auto* button = dynamic_cast<Button*>(object)) {
      parts.blockers.push_back(button);
      if (button->label) parts.texts.push_back(button->label);
    } else if (auto* inner = dynamic_cast<Group*>(object)) {
      collect(*inner, parts, rooms);
    } else if (dynamic_cast<Image*>(object)) {
      parts.blockers.push_back(object);
    }
  }
}

Button* buttonOf(const Text& text) {
  return dynamic_cast<Button*>(text.parent());
}

}  // namespace

bool boxesOverlap(const Bounds& a, const Bounds& b) {
  const float w = std::min(a.xMax, b.xMax) - std::max(a.xMin, b.xMin);
  const float h = std::min(a.yMax, b.yMax) - std::max(a.yMin, b.yMin);
  return w > kSliver && h > kSliver;
}

bool boxInside(const Bounds& inner, const Bounds& outer) {
  return inner.xMin >= outer.xMin - kSliver && inner.xMax <= outer.xMax + kSliver &&
         inner.yMin >= outer.yMin - kSliver && inner.yMax <= outer.yMax + kSliver;
}

void enlargeTexts(Group& window, const LargeTextRooms& rooms, float scale) {
  if (scale <= 1) return;
  Parts parts;
  collect(window, parts, rooms);
  for (Text* text : parts.texts) {
    if (!text->isVisible || text->text().empty()) continue;
    const Bounds before = text->contentBounds();
    Button* own = buttonOf(*text);
    Bounds room = rooms.paper;
    if (own && own->background) room = own->background->contentBounds();
    if (text->name == "title") room = rooms.title;
    const bool keepInRoom = boxInside(before, room);
    // What the text stood clear of at its own size, it must stay clear of.
    std::vector<const DisplayObject*> clearOf;
    for (const Text* other : parts.texts)
      if (other != text && other->isVisible && !boxesOverlap(before, other->contentBounds())) clearOf.push_back(other);
    for (const DisplayObject* blocker : parts.blockers)
      if (blocker != own && blocker->isVisible && !boxesOverlap(before, blocker->contentBounds()))
        clearOf.push_back(blocker);

    const float size = text->fontSize();
    auto fits = [&] {
      const Bounds now = text->contentBounds();
      if (keepInRoom && !boxInside(now, room)) return false;
      return std::none_of(clearOf.begin(), clearOf.end(),
                          [&](const DisplayObject* o) { return boxesOverlap(now, o->contentBounds()); });
    };
    bool grown = false;
    for (int step = kSteps; step > 0 && !grown; --step) {
      text->setFontSize(size * (1 + (scale - 1) * float(step) / kSteps));
      grown = fits();
    }
    if (!grown) text->setFontSize(size);
  }
}

}  // namespace hv
