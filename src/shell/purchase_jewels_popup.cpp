/*
 * Fills a draggable list with the share row, when it is on offer, and a row for each pack of the
 * store. rows_ holds them from top to bottom; layoutRows() derives their places from that order,
 * and scrollBy() moves the list and decides which rows show. buy() leaves the crediting to the
 * store, while share() credits the gems itself and then takes its row out of the list.
 */
#include "shell/purchase_jewels_popup.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "online/account.h"
#include "online/share_promotion.h"
#include "online/store_module.h"
#include "platform/runtime.h"
#include "platform/services/activity_indicator.h"
#include "player/player_module.h"

namespace hv {

std::shared_ptr<PurchaseJewelsPopup> PurchaseJewelsPopup::create(const StorePopupContext& context,
                                                                 Group& parent) {
  auto popup = make<PurchaseJewelsPopup>(&parent, context);
  popup->name = "PurchaseJewelsPopup";
  popup->build();
  popup->buildBody();
  popup->open();
  return popup;
}

PurchaseJewelsPopup::PurchaseJewelsPopup(const StorePopupContext& context)
    : PopupWindow(context.ui, {.window = "long_window", .ribbon = "short_title"}), context_(context) {}

void PurchaseJewelsPopup::buildBody() {
  setTitle("BUY GEMS");
  Display& display = ui().runtime.display();
  list_ = display.group(&window());
  list_->name = "list";
  // The list follows a finger dragged anywhere on the window.
  list_->setTouchListener([this](const TouchEvent& e) {
    // Each move scrolls by the distance since the last event, divided by the window's scale to
    // turn it into window space.
    if (e.phase == TouchPhase::Began) dragFrom_ = e.y;
    if (e.phase == TouchPhase::Moved) {
      scrollBy((e.y - dragFrom_) / kWindowScale);
      dragFrom_ = e.y;
    }
    return false;
  });

  if (context_.sharePromotion && context_.account.isLoggedIn() && context_.sharePromotion->isOffered()) {
    auto row = makeGemPackRow(
        ui(), *list_,
        {.icon = "gem_facebook", .jewels = SharePromotion::kGems, .buttonText = "Share", .onBuy = [this] {
           share();
         }});
    row.group->name = "share";
    shareRow_ = row.group;
    shareButton_ = row.button;
    rows_.push_back(row.group);
  }
  for (const GemPack& pack : context_.store.items()) {
    // The callback holds a reference into the store's items, so these must outlive the row.
    auto row = makeGemPackRow(ui(), *list_, pack, [this, &pack] { buy(pack); });
    rows_.push_back(row.group);
  }
  layoutRows(false);
}

// The distance by which the last row's lower edge and the margin pass kListBottom. With six rows
// of, say, 150, the last stands at 495, and 495 + 75 + 60 - 490 leaves 140 to scroll; a short list
// gets 0.
float PurchaseJewelsPopup::scrollRoom() const {
  const float last = kFirstRowY + kGemPackRowHeight * float(rows_.size() - 1);
  return std::max(0.f, last + kGemPackRowHeight / 2 + kBottomMargin - kListBottom);
}

void PurchaseJewelsPopup::scrollBy(float dy) {
  // scroll_ is 0 at the top of the list and -scrollRoom() at its end.
  scroll_ = std::clamp(scroll_ + dy, -scrollRoom(), 0.f);
  list_->y = scroll_;
  // Rows that would stand over the ribbon or below the window are not shown.
  for (const auto& row : rows_) {
    const float y = row->y + scroll_;
    row->isVisible = y >= kFirstRowY - kGemPackRowHeight / 2 && y <= kListBottom - kGemPackRowHeight / 2;
  }
}

void PurchaseJewelsPopup::layoutRows(bool animate) {
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const float y = kFirstRowY + kGemPackRowHeight * float(i);
    if (animate)
      tween(rows_[i], {.time = 300, .ease = ease::outQuad, .y = y});
    else
      rows_[i]->y = y;
  }
  if (!animate) {
    scrollBy(0);
    return;
  }
  // Which rows show depends on where they stand, so that is settled after the 300 ms slide. With a
  // row fewer there is also less room, and the clamp pulls the list back if needed.
  after(300, [this] { scrollBy(0); });
}

void PurchaseJewelsPopup::buy(const GemPack& pack) {
  if (isClosing()) return;
  // Logged before the purchase starts, so it counts presses and not completed purchases.
  if (context_.logEvent) context_.logEvent("Purchases", {{"name", pack.id}});
  context_.store.purchaseItem(pack.id, guard([this] {
                                if (!isClosing()) close();
                              }));
}

void PurchaseJewelsPopup::share() {
  if (isClosing() || !context_.sharePromotion || !shareButton_->isEnabled()) return;
  // The disabled button also marks a share under way: the check above turns a second press away
  // until rowStays enables it again.
  shareButton_->setEnabled(false);
  if (context_.indicator) context_.indicator->show();
  ActivityIndicator* indicator = context_.indicator;
  PlayerModule& player = context_.player;
  Account& account = context_.account;
  auto playSound = ui().playSound;
  auto rowGone = guard([this] {
    // The row slides away and the packs move up into its place.
    auto row = shareRow_;
    // Out of rows_ before layoutRows() counts, so the first pack gets the top place.
    std::erase(rows_, row);
    tween(row,
          {.time = 300, .ease = ease::inQuad, .alpha = 0.0f, .onComplete = [row] { row->removeSelf(); }});
    layoutRows(true);
  });
  auto rowStays = guard([this] { shareButton_->setEnabled(!isClosing()); });
  // The gems are the player's whether or not the popup still stands when the answer comes.
  context_.sharePromotion->share([indicator, &player, &account, playSound, rowGone, rowStays](bool shared) {
    if (indicator) indicator->hide();
    if (!shared) {
      rowStays();
      return;
    }
    // Added first, so that updateUser() sends the new total.
    player.addCurrency(SharePromotion::kGems);
    if (playSound) playSound("gem", 1.0f);
    account.updateUser({{"currency", player.currency()}});
    rowGone();
  });
}

}  // namespace hv
