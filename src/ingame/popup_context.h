#pragma once
// What the popups of a level need from the application.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "ui/buttons.h"

namespace hv {

class Files;
struct LevelCatalogue;
class ParticleSystem;
class PlayerModule;

// Where a popup that leaves the level leads: the level-select map, opening the play popup of
// `Level` when `showPlay` is set. No level: the map opens where the player is.
struct LevelSelectParams {
  std::optional<int> Level;
  bool showPlay = false;
};

struct PopupContext {
  UiContext ui;
  const LevelCatalogue& catalogue;
  const Files* files = nullptr;    // documents holding "score_data.json"; none: no best scores
  PlayerModule* player = nullptr;  // the life the exit warning spends; none: nothing to spend
  std::function<void(const LevelSelectParams&)> gotoLevelSelect;  // the change of scene
  // Analytics events ("Levels" with level, score, completed); empty sends nothing.
  std::function<void(std::string_view event, const nlohmann::json& fields)> logEvent;
  // The online account's updateUser (the new gem balance after a purchase); empty sends nothing.
  std::function<void(const nlohmann::json& fields)> updateUser;
  // Opens the settings popup in the given group; empty leaves the pause menu's settings greyed.
  std::function<void(Group& parent)> openSettings;

  // The buy-booster popup's outside world. Each may be left empty: then the log names the popup
  // that would open, the player counts as not logged in, and a login fails at once.
  // The gem shortage popup ("OH DARN!") over `parent`, for a price of `need` gems.
  std::function<void(Group& parent, int need)> openOutOfJewels;
  // The friends' gift request of the given kind ("lives") over `parent`.
  std::function<void(Group& parent, const std::string& kind)> openRequestGift;
  std::function<bool()> isLoggedIn;  // a Facebook login stands
  std::function<void(std::function<void()> success, std::function<void()> failure)> loginToFacebook;
  ParticleSystem* particles = nullptr;  // the activity indicator; none: no indicator
};

// The score as analytics hears it: rounded to the nearest thousand.
inline long long roundedToThousand(long long score) {
  return (score + (score >= 0 ? 500 : -500)) / 1000 * 1000;
}

}  // namespace hv
