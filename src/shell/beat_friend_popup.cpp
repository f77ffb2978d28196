/*
 * Picks the friend a new score has passed and shows the two scores side by side. overtakenFriend()
 * makes the choice from plain data, without touching the popup; create() then builds and opens the
 * window for a friend given in the parameters. Both ways out, the green button and the close
 * button, end in finish(), which differs only in whether the friend is told.
 */
#include "shell/beat_friend_popup.h"

#include "platform/display/display.h"
#include "platform/runtime.h"
#include "shell/friend_progress_icons.h"
#include "ui/number_format.h"

namespace hv {

std::optional<AppFriend> overtakenFriend(const std::vector<AppFriend>& friends, int level,
                                         std::int64_t previousBest, std::int64_t score) {
  std::optional<AppFriend> chosen;
  std::int64_t best = 0;
  for (const auto& f : friends) {
    // Levels count from 1 and the score list from 0, so level 3 reads element 2. A friend without
    // scores, or whose list ends before this level, is passed over.
    if (!f.scores || level < 1 || std::size_t(level) > f.scores->size()) continue;
    const std::int64_t theirs = (*f.scores)[std::size_t(level - 1)];
    // Both limits are exclusive: with a previous best of 100 and a score of 300, friends at 100
    // and 300 do not count and one at 200 does.
    if (theirs <= previousBest || theirs >= score) continue;
    if (!chosen || theirs > best) {
      chosen = f;
      best = theirs;
    }
  }
  return chosen;
}

std::shared_ptr<BeatFriendPopup> BeatFriendPopup::create(const SocialContext& context, Group& parent,
                                                         Params params) {
  auto popup = make<BeatFriendPopup>(&parent, context, std::move(params));
  popup->name = "BeatFriendPopup";
  popup->build();
  popup->buildBody();
  popup->open();
  return popup;
}

BeatFriendPopup::BeatFriendPopup(const SocialContext& context, Params params)
    : PopupWindow(context.ui, {.window = "long_window", .ribbon = "long_title"}),
      context_(context),
      params_(std::move(params)) {}

void BeatFriendPopup::buildBody() {
  // The level-complete popup's dimming stays; this one has none of its own.
  overlay().isVisible = false;
  setTitle("YOU BEAT A FRIEND");
  const AppFriend& f = params_.Friend;
  // A missing score shows as 0. The lower check on the level is needed as well: level 0 would pass
  // the size comparison and then index far outside the list.
  const std::int64_t theirs = f.scores && std::size_t(params_.Level) <= f.scores->size() && params_.Level >= 1
                                  ? (*f.scores)[std::size_t(params_.Level - 1)]
                                  : 0;
  const FriendIconsContext icons{ui(), context_.pictures};
  struct Side {
    float x;
    std::string who, fbID, frame;
    std::int64_t score;
    Color colour;
  };
  for (const Side& side : {Side{-190,
                                "You",
                                context_.account.fbUserID(),
                                "friend_green",
                                params_.Score,
                                {0.25f, 0.60f, 0.12f, 1}},
                           Side{190, f.name, f.fbID, "friend_red", theirs, {0.80f, 0.15f, 0.15f, 1}}}) {
    addText(side.who, side.x, -250, 48, kTitleFont).name = "who";
    addText(ToCommaValue(side.score), side.x, -190, 44, kNumberFont, side.colour).name = "score";
    auto picture = profilePicture(icons, &window(), side.fbID, "green", kPictureRadius, 1);
    picture->name = "picture";
    picture->x = side.x;
    picture->y = -10;
    // The ring is looked up by name and may be absent, so the pointer is tested before use.
    if (auto* ring = picture->findByName("ring")) ring->isVisible = false;
    auto frame = ui().runtime.display().image(picture.get(), side.frame);
    frame->name = "frame";
  }
  addText("You Beat " + f.name + "\nOn Level " + std::to_string(params_.Level), 0, 190, 46).name = "line";
  tell_ = addButton({.background = "green_button",
                     .label = ButtonLabel{.text = "Let Them Know!", .size = 36},
                     .onRelease = [this](Button&) { finish(true); }},
                    0, 340);
  tell_->name = "letThemKnow";
  closeButton().onRelease = [this](Button&) { finish(false); };
}

void BeatFriendPopup::finish(bool tell) {
  // Once closing has begun, further presses do nothing, so neither callback runs twice. The notice
  // is handed over before onComplete, and each callback is tested first because calling an empty
  // std::function throws.
  if (isClosing()) return;
  beginClosing();
  if (tell && params_.tellFriend) params_.tellFriend(params_.Friend, params_.Level);
  if (params_.onComplete) params_.onComplete();
}

}  // namespace hv
