#pragma once
// "OFFERS": what the player's tokens buy (gems, a larger maximum of lives, a shorter wait for each
// life, Bomb boosters), in a list the player can drag, with the token bar below it. The bar's "+"
// opens "REFER A FRIEND" over this popup. An offer the tokens don't cover shrinks this window away
// and opens "REFER A FRIEND"; closing that closes this popup too, so the player is back where the
// offers were opened.
#include <memory>
#include <vector>

#include "shell/offer_popup_context.h"
#include "ui/popup_window.h"

namespace hv {

class ReferralPopup;
class TokenBar;

class OfferPopup : public PopupWindow {
 public:
  static constexpr float kRowHeight = 260;
  // Window space: the frame holds two whole rows; the token bar and its hint stand below it.
  static constexpr float kListTop = -330, kListBottom = 200;
  static constexpr float kTokenBarY = 320;
  static constexpr double kShrinkMs = 400;
  static constexpr double kLivesRechargeCut = 300;

  static std::shared_ptr<OfferPopup> create(const OfferPopupContext& context, Group& parent);
  explicit OfferPopup(const OfferPopupContext& context);
  ~OfferPopup() override;

  Group& list() { return *list_; }
  TokenBar& tokenBar() { return *tokenBar_; }
  // The rows in the order of tokenOffers().
  const std::vector<std::shared_ptr<Group>>& rows() const { return rows_; }
  // Moves the list by `dy` within its bounds and shows only the rows inside the frame.
  void scrollBy(float dy);
  // The buy button of offer `index`.
  void buy(std::size_t index);
  // "REFER A FRIEND" over this popup, as the token bar's "+" opens it.
  void openReferral(Group& where);
  // The window shrank away for "REFER A FRIEND" after an offer the tokens did not cover.
  bool isShrunk() const { return shrunk_; }

 private:
  void buildBody();
  void buildRow(std::size_t index);
  void shortOfTokens();
  float scrollRoom() const;

  OfferPopupContext context_;
  std::shared_ptr<Group> list_;
  std::vector<std::shared_ptr<Group>> rows_;
  std::shared_ptr<TokenBar> tokenBar_;
  std::shared_ptr<ReferralPopup> referral_;  // kept until the next one opens, or this popup goes
  bool shrunk_ = false;                      // the window gave way to "REFER A FRIEND"
  float scroll_ = 0;
  float dragFrom_ = 0;
};

}  // namespace hv
