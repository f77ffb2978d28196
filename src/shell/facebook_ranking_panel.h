#pragma once
// The friends' ranking of one level, a strip the play popup and the level-complete popup slide
// up from the bottom of the screen: the player (with a score above 0) and the friends who scored
// on the level, best first, at most ten; then invitation slots (5 less the entries, at least one)
// that open the social service's invitation dialog. The strip scrolls sideways only, seen through
// "graphics/invitefriends_mask.png" on the background "invitefriends_pop".
//
//   auto strip = FacebookRankingPanel::create(social, 17);   // detached: the caller places it
//
// The strip is built once from what the account and the best scores say at that moment.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "online/account.h"
#include "platform/display/group.h"
#include "shell/social_context.h"

namespace hv {

class CVScrollView;

struct RankingEntry {
  std::string userID, fbID, name;
  std::int64_t score = 0;
  bool operator==(const RankingEntry&) const = default;
};

// The entries of `level`: `self` first when `ownScore` is above 0, then each friend with a score
// above 0 in list order, placed before the first entry with a lower score (a tie stays behind the
// earlier one); at most kMaxEntries.
std::vector<RankingEntry> rankingEntries(const RankingEntry& self, std::optional<std::int64_t> ownScore,
                                         const std::vector<AppFriend>& friends, int level);

class FacebookRankingPanel : public Group {
 public:
  static constexpr std::size_t kMaxEntries = 10;
  static constexpr int kSlotsFilled = 5;  // invitation slots: this less the entries, at least one
  static constexpr float kSpacing = 150, kPictureRadius = 60, kFirstX = 100, kScrollTail = 50;
  // The colours the entries take in turn, from the first.
  static constexpr const char* kColours[] = {"green", "purple", "blue", "red"};

  static std::shared_ptr<FacebookRankingPanel> create(const SocialContext& context, int level);
  explicit FacebookRankingPanel(const SocialContext& context) : context_(context) {}
  ~FacebookRankingPanel() override;

  const std::vector<RankingEntry>& entries() const { return entries_; }
  int invitationSlots() const { return slots_; }
  CVScrollView& strip() { return *strip_; }
  // The invitation slot's touch, as a tap would do it.
  void invite();

 private:
  void build(int level);

  SocialContext context_;
  std::vector<RankingEntry> entries_;
  int slots_ = 0;
  std::shared_ptr<CVScrollView> strip_;
};

}  // namespace hv
