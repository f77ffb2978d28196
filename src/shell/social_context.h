#pragma once
// What the social screens (the friends' ranking strip, the mailbox, the gift request and the
// welcome popup) need from the application. The account is the one source of the friends, the
// gifts and the logins; everything else may be left out.
#include <functional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "ui/buttons.h"

namespace hv {

class Account;
class ActivityIndicator;
class Alerts;
class Files;
class FriendPictures;
class ParticleSystem;

struct SocialContext {
  UiContext ui;
  Account& account;
  const Files* files = nullptr;         // documents holding "score_data.json"; none: the player has no scores
  FriendPictures* pictures = nullptr;   // none: every picture is the placeholder
  ParticleSystem* particles = nullptr;  // the gifts' sparkle; none: no sparkle
  Alerts* alerts = nullptr;             // the welcome popup's "We're Sorry"; none: the log hears it
  ActivityIndicator* indicator = nullptr;  // shown while the welcome popup connects
  // Analytics events ("Facebook" with a name, "LoginPopup" with a button); empty sends nothing.
  std::function<void(std::string_view event, const nlohmann::json& fields)> logEvent{};
};

}  // namespace hv
