/*
 * Turns the create() of four store popups into callables. Calling one of these functions opens
 * nothing; the popup is built when the returned hook runs. Each hook keeps its own copy of the
 * context, but the store, player and account in it are references and must outlive the hook.
 */
#include "shell/store_hooks.h"

#include "shell/lives_popups.h"
#include "shell/out_of_jewels_popup.h"
#include "shell/purchase_jewels_popup.h"

namespace hv {

std::function<void(Group& parent)> openPurchaseJewels(const StorePopupContext& context) {
  return [context](Group& parent) { PurchaseJewelsPopup::create(context, parent); };
}

std::function<void(Group& parent)> openPurchaseLives(const StorePopupContext& context) {
  return [context](Group& parent) { PurchaseLivesPopup::create(context, parent); };
}

std::function<void(Group& parent)> openOutOfLives(const StorePopupContext& context) {
  return [context](Group& parent) { OutOfLivesPopup::create(context, parent); };
}

std::function<void(Group& parent, int need)> openOutOfJewels(const StorePopupContext& context) {
  return [context](Group& parent, int need) { OutOfJewelsPopup::create(context, parent, need); };
}

}  // namespace hv
