#pragma once
// What "OFFERS" and "REFER A FRIEND" need from the application. Each popup is made with its
// create(context, parent, ...) and opened over whatever stands in `parent`.
#include <functional>
#include <string>
#include <string_view>

#include "shell/token_offers.h"
#include "ui/buttons.h"

namespace hv {

class Account;
class Alerts;
class PlayerModule;
class ShareService;
class UrlServices;

struct OfferPopupContext {
  UiContext ui;
  PlayerModule& player;
  Account& account;  // the referral code is its backend user id
  Alerts& alerts;
  UrlServices& urls;    // the mail and text-message composers
  ShareService& share;  // the share sheet
  ReferralAddresses addresses{};
  std::string iconImage{};  // the game's icon among the resources, attached to the mail
  // The backend's side of an offer bought (its tokens go, its gems come, in one step there), in
  // place of the account's copies; none: the account is sent the new gems (gem offers) or tokens
  // (life offers).
  std::function<void(std::string_view offerId)> buyOnBackend{};
};

}  // namespace hv
