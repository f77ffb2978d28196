/*
 * Holds the fixed table of token offers, words their rows and composes the referral text, which is
 * refused unless the user id passes the plain-id check.
 */
#include "shell/token_offers.h"

namespace hv {

const std::vector<TokenOffer>& tokenOffers() {
  // Built on the first call and kept until the program ends, so callers may hold the returned
  // reference.
  static const std::vector<TokenOffer> offers = {
      {"gems40", "Gem Pack", "gem_package02", OfferEffect::Gems, 40, 1},
      {"gems100", "Medium Gem Pack", "gem_package03", OfferEffect::Gems, 100, 2},
      {"gems180", "Large Gem Pack", "gem_package04", OfferEffect::Gems, 180, 3},
      {"maxLives", "Increase Max Lives", "life", OfferEffect::MaxLives, 1, 3},
      {"rechargeTime", "Decrease Recharge Time", "life", OfferEffect::RechargeTime, 300, 3},
      {"bombs", "Bomb Pack", "icon-Bomb", OfferEffect::Bombs, 5, 3},
  };
  return offers;
}

// Only the gem text reads the amount. The 5 minutes (300 seconds in the table) and the 5 boosters
// are written out, so a change there needs one here too. With maxLives 5, the lives row promises
// 6.
std::string offerDescription(const TokenOffer& offer, int maxLives) {
  switch (offer.effect) {
    case OfferEffect::Gems:
      return "Receive " + std::to_string(offer.amount) + " gems!";
    case OfferEffect::MaxLives:
      return "Your max lives will increase to " + std::to_string(maxLives + 1) + "!";
    case OfferEffect::RechargeTime:
      return "Take 5 minutes less to recharge each life!";
    case OfferEffect::Bombs:
      return "Get a pack of 5 Bomb Boosters!";
  }
  return {};
}

bool isPlainBackendId(std::string_view id) {
  if (id.empty() || id.size() > 32) return false;
  for (const char c : id) {
    // Spelled-out ranges keep the locale out of it: a byte of an accented UTF-8 letter fails.
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!plain) return false;
  }
  return true;
}

std::optional<std::string> referralMessage(std::string_view userID, const ReferralAddresses& addresses) {
  if (!isPlainBackendId(userID)) return std::nullopt;
  return "Check out this awesome app!\nEnter my referral code to get extra gems:\n\n" + std::string(userID) +
         "\n\niOS: " + addresses.appStorePage + "\n\nGoogle Play: " + addresses.googlePlayPage;
}

}  // namespace hv
