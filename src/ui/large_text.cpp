#include "ui/large_text.h"

#include <algorithm>
#include <vector>

#include "platform/display/image.h"
#include "platform/display/text.h"
#include "ui/buttons.h"

namespace hv {
namespace {

constexpr float kSliver = 0.5f;
constexpr int kSteps = 12;            // sizes tried between the largest and the text's own
constexpr float kGap = 4;             // a grown text keeps this far (content units) from its neighbours
constexpr float kButtonInset = 0.1f;  // a button's picture has rounded ends: labels keep off its outer tenths

Bounds grownBy(Bounds b, float d) {
  return {b.xMin - d, b.yMin - d, b.xMax + d, b.yMax + d};
}

bool contains(const Bounds& outer, const Bounds& inner) {
  return inner.xMin >= outer.xMin && inner.xMax <= outer.xMax && inner.yMin >= outer.yMin &&
         inner.yMax <= outer.yMax;
}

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
      // A picture on the button (the Facebook badge) stands beside its label.
      for (const auto& part : button->children())
        if (part.get() != button->background && part.get() != button->label &&
            dynamic_cast<Image*>(part.get()))
          parts.blockers.push_back(part.get());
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
    if (own && own->background) {
      room = own->background->contentBounds();
      const float inset = kButtonInset * room.width();
      room.xMin += inset;
      room.xMax -= inset;
    }
    if (text->name == "title") room = rooms.title;
    // A text that does not fit its room, or runs into something, at its own size stays as it is.
    if (!boxInside(before, room)) continue;
    // It must stay clear of everything it stood clear of; what it stands wholly on is its
    // backdrop. Hidden ones count too: they show later (a new best score's badge).
    std::vector<const DisplayObject*> clearOf;
    bool collides = false;
    auto consider = [&](const DisplayObject* o) {
      const Bounds box = o->contentBounds();
      if (!boxesOverlap(before, box)) {
        clearOf.push_back(o);
      } else if (!contains(box, before) && o->isVisible) {
        collides = true;
      }
    };
    for (const Text* other : parts.texts)
      if (other != text) consider(other);
    for (const DisplayObject* blocker : parts.blockers)
      if (blocker != own) consider(blocker);
    if (collides) continue;

    const float size = text->fontSize();
    auto fits = [&] {
      const Bounds now = text->contentBounds();
      if (!boxInside(now, room)) return false;
      return std::none_of(clearOf.begin(), clearOf.end(), [&](const DisplayObject* o) {
        return boxesOverlap(now, grownBy(o->contentBounds(), kGap));
      });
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
