#pragma once
// What tokens buy in "OFFERS", and the referral message that earns them. Tokens come only from
// friends who joined with the player's referral code (the backend credits them); the game spends
// them here.
//
//   for (const TokenOffer& offer : tokenOffers()) row(offer.title, offerDescription(offer, max), offer.cost);
//   auto text = referralMessage(*account.userID(), addresses);  // none for an id that is not plain
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hv {

enum class OfferEffect { Gems, MaxLives, RechargeTime, Bombs };

struct TokenOffer {
  std::string id;  // the backend's name of the offer
  std::string title;
  std::string icon;  // a frame of the game's sprite sheet
  OfferEffect effect;
  int amount;  // gems, seconds less per life, or Bomb boosters; unused for the maximum of lives
  int cost;    // in tokens
};

// The six offers in the order the popup lists them.
const std::vector<TokenOffer>& tokenOffers();
// The row's promise; the maximum of lives is read when the popup opens.
std::string offerDescription(const TokenOffer& offer, int maxLives);

// Where the message sends friends: the game's two store pages and its web site (settings).
struct ReferralAddresses {
  std::string appStorePage;
  std::string googlePlayPage;
  std::string website;
};

// A backend object id as the backend makes them: 1 to 32 ASCII letters and digits.
bool isPlainBackendId(std::string_view id);
// The text every way of referring sends, with the code (the player's backend id); none when the
// id is not a plain backend id, so nothing from outside can ride along in a mail or text address.
std::optional<std::string> referralMessage(std::string_view userID, const ReferralAddresses& addresses);

}  // namespace hv
