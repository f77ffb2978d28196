#pragma once
// What the gem store's popups ("BUY GEMS", "OH DARN!", "REFILL LIVES", "OUT OF LIVES") need from
// the application. Each popup is made with its create(context, parent, ...) and opened over
// whatever stands in `parent`.
#include <functional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "ui/buttons.h"

namespace hv {

class Account;
class ActivityIndicator;
class ParticleSystem;
class PlayerModule;
class Resources;
class SharePromotion;
class StoreModule;

struct StorePopupContext {
  UiContext ui;
  StoreModule& store;
  PlayerModule& player;
  Account& account;
  // Analytics events ("Purchases" with name); empty sends nothing.
  std::function<void(std::string_view event, const nlohmann::json& fields)> logEvent{};
  // The busy indicator shown while the share promotion posts; none: nothing is shown.
  ActivityIndicator* indicator = nullptr;
  // The spinner that stands in for "Ask Friends!" while the player logs in; none: no spinner.
  ParticleSystem* particles = nullptr;
  // The share row of "BUY GEMS"; none: the row is never shown.
  SharePromotion* sharePromotion = nullptr;
  // Opens the request popup (asking friends for lives) in the given group; empty: the log names it.
  std::function<void(Group& parent)> openRequestGift{};
};

}  // namespace hv
