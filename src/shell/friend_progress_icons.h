#pragma once
// The friends' progress on the map: above each area, the round pictures of the friends (and of the
// player) whose level lies in that area, and the friend card that a touch on a picture brings up
// at the bottom of the screen with the person's name and level.
//
//   auto icons = FriendProgressIcons::create(context, &map, people, 13, 24, {x, y - 200},
//                                            [&card](const ProgressPerson& p, const std::string& colour) {
//                                              card->show(p, colour);
//                                            });
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/anim/timers.h"
#include "platform/scoped.h"
#include "ui/buttons.h"

namespace hv {

class FriendPictures;
class CVScrollView;

// A friend as the online account lists them (`app_friends`): the backend user, the Facebook id
// (for the picture), the name and the best scores, if the record has any.
struct MapFriend {
  std::string userID;
  std::string fbID;
  std::string name;
  std::optional<std::vector<std::int64_t>> scores;
};

// A person shown on the map: the level is the length of the person's best-score table.
struct ProgressPerson {
  std::string fbID;
  std::string name;
  int level = 0;
  bool operator==(const ProgressPerson&) const = default;
};

struct FriendIconsContext {
  UiContext ui;
  FriendPictures* pictures = nullptr;  // none: every picture is the placeholder
};

// The friends (in their list order) and then the player, keeping those whose level lies within
// first..last, highest level first (equal levels in the order they came).
std::vector<ProgressPerson> progressPeople(const std::vector<MapFriend>& friends,
                                           const ProgressPerson& player, int first, int last);

// A round picture of the person in the frame "profile_" + colour; the whole at `scale`.
std::shared_ptr<Group> profilePicture(const FriendIconsContext& context, Group* parent,
                                      const std::string& fbID, const std::string& colour, float radius,
                                      float scale);

class FriendProgressIcons : public Group {
 public:
  // The colours the icons of one set take in turn, from the first.
  static constexpr const char* kColours[] = {"green", "purple", "blue", "red"};
  static constexpr float kFloat = 5;
  static constexpr double kFloatMs = 1000;
  static constexpr float kStripWidth = 264, kStripHeight = 100;

  using TouchAction = std::function<void(const ProgressPerson&, const std::string& colour)>;

  static std::shared_ptr<FriendProgressIcons> create(const FriendIconsContext& context, Group* parent,
                                                     const std::vector<MapFriend>& friends,
                                                     const ProgressPerson& player, int firstLevel,
                                                     int lastLevel, Point at, TouchAction onTouch);
  explicit FriendProgressIcons(const FriendIconsContext& context) : context_(context) {}

  const std::vector<ProgressPerson>& people() const { return people_; }
  const std::vector<std::string>& colours() const { return colours_; }
  // The icons in order (one per person).
  const std::vector<std::shared_ptr<Group>>& icons() const { return icons_; }
  // The strip that holds four or more icons; none for fewer.
  CVScrollView* strip() const { return strip_.get(); }

 private:
  void build(std::vector<ProgressPerson> people, TouchAction onTouch);
  void floatStep(bool up);

  FriendIconsContext context_;
  std::vector<ProgressPerson> people_;
  std::vector<std::string> colours_;
  std::vector<std::shared_ptr<Group>> icons_;
  std::shared_ptr<CVScrollView> strip_;
  float restY_ = 0;
  ScopedTween float_;
};

// The card at the bottom of the screen: the person's picture, name and level on a yellow bar.
class FriendCard : public Group {
 public:
  static constexpr double kSlideInMs = 300, kSlideOutMs = 200, kShowMs = 2000;
  static constexpr float kRestAboveBottom = 8, kBarHeight = 110;

  static std::shared_ptr<FriendCard> create(const FriendIconsContext& context, Group* parent);
  explicit FriendCard(const FriendIconsContext& context) : context_(context) {}

  // The map's touch action: the same person again keeps the card up for another two seconds;
  // another person replaces it.
  void show(const ProgressPerson& person, const std::string& colour);
  // Slides the card out after `delayMs`, if it shows a person.
  void hide(double delayMs);
  const std::optional<ProgressPerson>& person() const { return person_; }
  Group* card() const { return card_.get(); }

 private:
  FriendIconsContext context_;
  std::optional<ProgressPerson> person_;
  std::shared_ptr<Group> card_;
  ScopedTween slide_;
  ScopedTimer wait_;
};

}  // namespace hv
