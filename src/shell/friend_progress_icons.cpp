#include "shell/friend_progress_icons.h"

#include <algorithm>

#include "platform/runtime.h"
#include "shell/cv_scroll_view.h"
#include "ui/display_picture.h"

namespace hv {
namespace {

// The ring of a "profile_" frame is this wide inside; the picture's circle fits it.
constexpr float kRingInnerRadius = 120;
constexpr float kIconRadius = 60, kIconScale = 0.4f;
constexpr float kCardRadius = 36, kCardScale = 0.6f;

}  // namespace

std::vector<ProgressPerson> progressPeople(const std::vector<MapFriend>& friends,
                                           const ProgressPerson& player, int first, int last) {
  std::vector<ProgressPerson> all;
  all.reserve(friends.size() + 1);
  for (const auto& f : friends)
    all.push_back({.fbID = f.fbID, .name = f.name, .level = f.scores ? int(f.scores->size()) : 0});
  all.push_back(player);
  std::vector<ProgressPerson> kept;
  for (auto& person : all) {
    if (person.level < first || person.level > last) continue;
    // Before the first one placed with a lower level; equal levels keep their order of arrival.
    auto at = std::find_if(kept.begin(), kept.end(), [&](const auto& p) { return p.level < person.level; });
    kept.insert(at, std::move(person));
  }
  return kept;
}

std::shared_ptr<Group> profilePicture(const FriendIconsContext& context, Group* parent,
                                      const std::string& fbID, const std::string& colour, float radius,
                                      float scale) {
  Display& display = context.ui.runtime.display();
  auto group = display.group(parent);
  auto circle = display.circle(group.get(), 0, 0, radius);
  circle->name = "picture";
  if (context.pictures) {
    AddDisplayPictureFill(*context.pictures, circle, fbID);
  } else {
    showPlaceholderOver(context.ui.runtime, *circle);
  }
  auto ring = display.image(group.get(), "profile_" + colour);
  ring->name = "ring";
  ring->xScale = ring->yScale = radius / kRingInnerRadius;
  group->xScale = group->yScale = scale;
  return group;
}

std::shared_ptr<FriendProgressIcons> FriendProgressIcons::create(
    const FriendIconsContext& context, Group* parent, const std::vector<MapFriend>& friends,
    const ProgressPerson& player, int firstLevel, int lastLevel, Point at, TouchAction onTouch) {
  auto icons = make<FriendProgressIcons>(parent, context);
  icons->name = "friendIcons";
  icons->x = at.x;
  icons->y = icons->restY_ = at.y;
  icons->build(progressPeople(friends, player, firstLevel, lastLevel), std::move(onTouch));
  return icons;
}

void FriendProgressIcons::build(std::vector<ProgressPerson> people, TouchAction onTouch) {
  people_ = std::move(people);
  if (people_.empty()) return;
  Display& display = context_.ui.runtime.display();
  const std::size_t n = people_.size();
  Group* holder = this;
  std::vector<float> xs;
  if (n <= 3) {
    static const std::vector<std::vector<float>> offsets{{0}, {-45, 45}, {-90, 0, 90}};
    xs = offsets[n - 1];
  } else {
    auto backing = display.image(this, "fb_window_large");
    backing->name = "backing";
    backing->xScale = backing->yScale = 0.5f;
    // The strip is seen through a window of its own size; the icons scroll sideways inside it.
    auto window = display.group(this);
    window->name = "stripWindow";
    window->x = -kStripWidth / 2;
    window->y = -kStripHeight / 2;
    window->clipChildren = true;
    window->clipBox = {0, 0, kStripWidth, kStripHeight};
    strip_ =
        CVScrollView::create(context_.ui.runtime, window.get(), {.right = -14, .viewportWidth = kStripWidth});
    strip_->name = "strip";
    strip_->verticalScrollDisabled = true;
    // Something to hold on to between the icons: the strip's own, invisible, touch area.
    auto area = display.rect(strip_.get(), kStripWidth / 2, kStripHeight / 2, kStripWidth, kStripHeight);
    area->isVisible = false;
    area->isHitTestable = true;
    holder = strip_.get();
    for (std::size_t i = 1; i <= n; ++i) xs.push_back(70.f * float(i) - 32);
  }
  for (std::size_t i = 0; i < n; ++i) {
    const std::string colour = kColours[i % 4];
    colours_.push_back(colour);
    const float x = xs[i], y = n <= 3 ? 0 : kStripHeight / 2;
    if (n <= 3) {
      auto backing = display.image(this, "fb_window");
      backing->x = x;
      backing->xScale = backing->yScale = 1.2f;
    }
    auto icon = profilePicture(context_, holder, people_[i].fbID, colour, kIconRadius, kIconScale);
    icon->name = "friendIcon";
    icon->x = x;
    icon->y = y;
    const ProgressPerson person = people_[i];
    icon->setTouchListener([person, colour, onTouch](const TouchEvent& e) {
      if (e.phase != TouchPhase::Began) return false;
      if (onTouch) onTouch(person, colour);
      return true;
    });
    icons_.push_back(icon);
  }
  floatStep(true);
}

void FriendProgressIcons::floatStep(bool up) {
  std::weak_ptr<DisplayObject> weak = weak_from_this();
  float_ = context_.ui.runtime.tweens().to(
      std::static_pointer_cast<DisplayObject>(shared_from_this()),
      {.time = kFloatMs,
       .ease = ease::inOutQuad,
       .y = up ? restY_ - kFloat : restY_,
       .onComplete = [weak, up] {
         if (auto self = std::static_pointer_cast<FriendProgressIcons>(weak.lock())) self->floatStep(!up);
       }});
}

std::shared_ptr<FriendCard> FriendCard::create(const FriendIconsContext& context, Group* parent) {
  auto card = make<FriendCard>(parent, context);
  card->name = "friendCard";
  return card;
}

void FriendCard::show(const ProgressPerson& person, const std::string& colour) {
  if (person_ && card_ && person_->fbID == person.fbID) {
    hide(kShowMs);
    return;
  }
  slide_.cancel();
  wait_.cancel();
  if (card_) card_->removeSelf();
  Display& display = context_.ui.runtime.display();
  card_ = display.group(this);
  card_->name = "card";
  auto bar = display.roundedRect(card_.get(), 0, 0, 10, kBarHeight, kBarHeight / 2);
  bar->name = "bar";
  bar->fill = {1.0f, 0.86f, 0.30f, 1};
  bar->stroke = {0.45f, 0.27f, 0.10f, 1};
  bar->strokeWidth = 4;
  auto picture = profilePicture(context_, card_.get(), person.fbID, colour, kCardRadius, kCardScale);
  auto name = display.text(card_.get(), {.text = person.name, .fontSize = 42, .align = TextAlign::Left});
  name->name = "name";
  auto level = display.text(
      card_.get(),
      {.text = "Level " + std::to_string(person.level), .fontSize = 36, .align = TextAlign::Left});
  level->name = "level";
  name->color = level->color = {0.42f, 0.25f, 0.12f, 1};
  const float pictureSide = 2 * kCardRadius * kCardScale * (150.f / kRingInnerRadius);
  const float textWidth = std::max(name->width(), level->width());
  const float width = pictureSide + textWidth + 50;
  bar->setSize(width, kBarHeight);
  picture->x = -width / 2 + 25 + pictureSide / 2;
  name->anchorX = level->anchorX = 0;
  name->x = level->x = picture->x + pictureSide / 2 + 10;
  name->y = -20;
  level->y = 26;
  person_ = person;

  const float h = display.contentHeight();
  card_->x = display.centerX();
  card_->y = h + kBarHeight;
  std::weak_ptr<DisplayObject> weak = weak_from_this();
  slide_ = context_.ui.runtime.tweens().to(
      card_, {.time = kSlideInMs,
              .ease = context_.ui.viewOptions().bounce(ease::outElastic),
              .y = h - kRestAboveBottom - kBarHeight / 2,
              .onComplete = [weak] {
                if (auto self = std::static_pointer_cast<FriendCard>(weak.lock())) self->hide(kShowMs);
              }});
}

void FriendCard::hide(double delayMs) {
  if (!person_ || !card_) return;
  slide_.cancel();
  wait_.cancel();
  auto slideOut = [this] {
    person_.reset();
    if (!card_) return;
    const float h = context_.ui.runtime.display().contentHeight();
    slide_ =
        context_.ui.runtime.tweens().to(card_, {.time = kSlideOutMs,
                                                .ease = context_.ui.viewOptions().bounceIn(ease::inElastic),
                                                .y = h + kBarHeight});
  };
  if (delayMs <= 0) {
    slideOut();
    return;
  }
  wait_ = context_.ui.runtime.timers().after(delayMs, slideOut);
}

}  // namespace hv
