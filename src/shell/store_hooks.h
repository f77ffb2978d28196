#pragma once
// The store's popups as the hooks their openers take: the gem bar's and life bar's `openPopup`,
// the play popup's way to "OUT OF LIVES", and the level popups' `openOutOfJewels`.
//
//   auto gems = JewelBar::create(ui, player, &topBar, {.openPopup = openPurchaseJewels(store)});
#include <functional>

#include "shell/store_popup_context.h"

namespace hv {

std::function<void(Group& parent)> openPurchaseJewels(const StorePopupContext& context);
std::function<void(Group& parent)> openPurchaseLives(const StorePopupContext& context);
std::function<void(Group& parent)> openOutOfLives(const StorePopupContext& context);
std::function<void(Group& parent, int need)> openOutOfJewels(const StorePopupContext& context);

}  // namespace hv
