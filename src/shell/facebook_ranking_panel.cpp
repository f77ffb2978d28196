/*
 * Merges the player and friends into a ranked list and lays it out as a strip. build() takes the
 * scores first, since the number of entries decides the number of invitation slots. One running x
 * then places entries and slots in turn, and its final value gives the scroll extent. The backing
 * and the scale come last because both depend on that layout.
 */
#include "shell/facebook_ranking_panel.h"

#include <algorithm>

#include "platform/display/display.h"
#include "platform/runtime.h"
#include "player/score_table.h"
#include "shell/cv_scroll_view.h"
#include "shell/friend_progress_icons.h"
#include "ui/number_format.h"

namespace hv {

// Each friend is inserted into a list already in order. With an own score of 500 and friends at
// 300, 700 and 500, the result is 700, own 500, friend's 500, 300.
std::vector<RankingEntry> rankingEntries(const RankingEntry& self, std::optional<std::int64_t> ownScore,
                                         const std::vector<AppFriend>& friends, int level) {
  std::vector<RankingEntry> entries;
  if (ownScore && *ownScore > 0) {
    RankingEntry me = self;
    me.score = *ownScore;
    entries.push_back(std::move(me));
  }
  for (const auto& f : friends) {
    if (!f.scores || level < 1 || std::size_t(level) > f.scores->size()) continue;
    const std::int64_t score = (*f.scores)[std::size_t(level - 1)];
    if (score <= 0) continue;
    const auto at =
        std::find_if(entries.begin(), entries.end(), [&](const RankingEntry& e) { return e.score < score; });
    entries.insert(at, RankingEntry{.userID = f.userID, .fbID = f.fbID, .name = f.name, .score = score});
  }
  // The cut comes after all insertions, so a high scorer late in the list still gets in. The
  // player has no reserved place: ten friends with higher scores push the own entry out.
  if (entries.size() > FacebookRankingPanel::kMaxEntries) entries.resize(FacebookRankingPanel::kMaxEntries);
  return entries;
}

std::shared_ptr<FacebookRankingPanel> FacebookRankingPanel::create(const SocialContext& context, int level) {
  auto panel = std::make_shared<FacebookRankingPanel>(context);
  panel->name = "FacebookRankingPanel";
  panel->build(level);
  return panel;
}

FacebookRankingPanel::~FacebookRankingPanel() {
  // The strip exists only after build(), hence the test; the clean-up ends its per-frame updates.
  if (strip_) strip_->cleanUp();
}

void FacebookRankingPanel::build(int level) {
  Display& display = context_.ui.runtime.display();
  const Account& account = context_.account;
  std::optional<std::int64_t> own;
  // Without a file store the own score stays empty and the player is left out of the ranking. If
  // no score table can be loaded, an empty one is asked instead.
  if (context_.files) own = ScoreTable::load(*context_.files).value_or(ScoreTable{}).bestScore(level);
  entries_ = rankingEntries(
      {.userID = account.userID().value_or(""), .fbID = account.fbUserID(), .name = account.name()}, own,
      account.appFriends(), level);
  // Two entries leave three slots; five or more leave one. The size is cast to int first, because
  // an unsigned subtraction would wrap round beyond five entries.
  slots_ = std::max(1, kSlotsFilled - int(entries_.size()));

  auto background = display.image(this, "invitefriends_pop");
  background->name = "background";
  const float width = background->width(), height = background->height();

  // The strip: sideways only, seen through the mask centred on the background; the view's x
  // counts from the background's left edge.
  auto window = display.group(this);
  window->name = "window";
  window->mask = display.mask("graphics/invitefriends_mask.png");
  auto leftEdge = display.group(window.get());
  leftEdge->x = -width / 2;
  strip_ = CVScrollView::create(context_.ui.runtime, leftEdge.get(), {.viewportWidth = width});
  strip_->name = "strip";
  strip_->verticalScrollDisabled = true;

  const FriendIconsContext icons{context_.ui, context_.pictures};
  float x = kFirstX;
  for (std::size_t i = 0; i < entries_.size(); ++i, x += kSpacing) {
    const auto& e = entries_[i];
    // The colours repeat after the fourth, so the fifth entry is green again.
    const std::string colour = kColours[i % std::size(kColours)];
    auto entry = display.group(strip_.get());
    entry->name = "entry";
    entry->x = x;
    entry->y = -25;
    profilePicture(icons, entry.get(), e.fbID, colour, kPictureRadius, 1)->name = "picture";
    // The comparisons are by text because colour is a std::string. A name not listed here falls
    // through to the red tint, so a colour added to kColours needs its own case.
    const Color tint = colour == "green"    ? Color{0.30f, 0.65f, 0.15f, 1}
                       : colour == "purple" ? Color{0.55f, 0.25f, 0.70f, 1}
                       : colour == "blue"   ? Color{0.15f, 0.45f, 0.80f, 1}
                                            : Color{0.80f, 0.15f, 0.15f, 1};
    // The rank is the place in the list, so two equal scores still show different numbers.
    auto rank = display.embossedText(entry.get(),
                                     {.text = std::to_string(i + 1), .font = "Stanberry", .fontSize = 40});
    rank->name = "rank";
    rank->x = -kPictureRadius + 5;
    rank->y = -kPictureRadius + 5;
    rank->color = tint;
    auto who = display.text(entry.get(), {.text = e.name, .font = "debussy", .fontSize = 26});
    who->name = "name";
    who->y = kPictureRadius + 22;
    who->color = {0.42f, 0.25f, 0.12f, 1};
    auto score =
        display.text(entry.get(), {.text = ToCommaValue(e.score), .font = "Stanberry", .fontSize = 24});
    score->name = "score";
    score->y = kPictureRadius + 50;
    score->color = {0.42f, 0.25f, 0.12f, 1};
  }
  for (int i = 0; i < slots_; ++i, x += kSpacing) {
    auto slot = display.group(strip_.get());
    slot->name = "invite";
    slot->x = x;
    slot->y = -25;
    auto frame = display.image(slot.get(), "invite_profile");
    frame->name = "frame";
    auto line1 = display.embossedText(slot.get(),
                                      {.text = "Invite", .font = "GrilledCheeseBTNToasted", .fontSize = 26});
    line1->y = -14;
    line1->color = {0.42f, 0.25f, 0.12f, 1};
    auto line2 = display.embossedText(slot.get(),
                                      {.text = "Friends", .font = "GrilledCheeseBTNToasted", .fontSize = 26});
    line2->y = 16;
    line2->color = {0.42f, 0.25f, 0.12f, 1};
    // The handler holds a bare pointer to the panel, so a slot must not be used after the panel is
    // gone.
    CreateButton(context_.ui, slot, [this](DisplayObject&) { invite(); });
  }
  // The scroll width is the place after the last slot less kScrollTail; a backing of that width
  // gives the strip its extent and takes touches in the gaps.
  const float extent = std::max(width, x - kScrollTail);
  // With no entries, five slots leave x at 100 + 5 * 150 = 850 and the extent at 800, or the
  // background's width if that is larger. The rectangle is centred on half the extent to span the
  // strip from 0, and goes in at index 0 to lie beneath the entries and slots.
  auto backing = display.rect(nullptr, extent / 2, 0, extent, height);
  backing->name = "backing";
  backing->alpha = 0.01f;
  strip_->insert(0, backing);
  // A background wider than the screen is shown whole. The view measures its width on the
  // screen, so its end is set back by what the scale takes off.
  if (width > display.contentWidth() && width > 0) xScale = yScale = display.contentWidth() / width;
  // For a background of 1000 on a screen of 800 the scale is 0.8, and an extent of 1500 gives 1200
  // - 1500 = -300. The strip, measured as 1200, then ends at 1000 - 1200 - 300 = -500, the same as
  // 1000 - 1500 unscaled. At scale 1 this is 0.
  strip_->right = extent * xScale - extent;
}

void FacebookRankingPanel::invite() {
  // The sound callback is optional; the invitation goes ahead without it.
  if (context_.ui.playSound) context_.ui.playSound("btn_press", 1);
  context_.account.inviteFriendsFromFacebook();
}

}  // namespace hv
