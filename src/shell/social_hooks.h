#pragma once
// The social screens as the hooks their openers take: the map's friends, mail and ranking, the
// request popup of the store's and booster's "Ask Friends!", the level-complete popup's ranking
// strip, and the splash's welcome popup.
//
//   LevelSelectContext{..., .openMail = openMailbox(social, clock), .rankingPanel = rankingPanel(social)};
#include <functional>
#include <memory>
#include <vector>

#include "ingame/level_complete_popup.h"
#include "platform/device_clock.h"
#include "shell/friend_progress_icons.h"
#include "shell/social_context.h"

namespace hv {

class DisplayObject;

// The account's friends and the player as the map shows them.
std::vector<MapFriend> mapFriends(const Account& account);
MapFriend mapSelf(const Account& account);
// A gift waits unread: `newMail` and some received gift still "sent".
bool mailWaiting(const Account& account);

std::function<void(Group& parent, std::function<void()> onClose)> openMailbox(const SocialContext& social,
                                                                              const DeviceClock& clock);
std::function<void(Group& parent)> openRequestGift(const SocialContext& social, const DeviceClock& clock);
std::function<std::shared_ptr<DisplayObject>(int level)> rankingPanel(const SocialContext& social);
std::function<void(Group& parent, std::function<void()> done)> openWelcome(const SocialContext& social);
// The level-complete popup's friends' part: while logged in, the ranking strip of the level rises
// onto the screen's bottom edge 500 ms after the social area is shown.
LevelCompleteSocial levelCompleteSocial(const SocialContext& social);

}  // namespace hv
