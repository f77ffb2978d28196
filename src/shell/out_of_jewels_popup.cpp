/*
 * Offers a player who is short of gems one pack that closes the gap. buildBody() asks the store
 * for a pack covering need_ and keeps the pointer in offered_; when there is none it ends after a
 * message, with no row to buy from. Otherwise the row's button starts the purchase, and the
 * purchase callback closes the popup.
 */
#include "shell/out_of_jewels_popup.h"

#include "online/store_module.h"

namespace hv {

std::shared_ptr<OutOfJewelsPopup> OutOfJewelsPopup::create(const StorePopupContext& context, Group& parent,
                                                           int Need) {
  auto popup = make<OutOfJewelsPopup>(&parent, context, Need);
  popup->name = "OutOfJewelsPopup";
  popup->build();
  popup->buildBody();
  popup->open();
  return popup;
}

OutOfJewelsPopup::OutOfJewelsPopup(const StorePopupContext& context, int Need)
    : PopupWindow(context.ui, {.window = "small_window", .ribbon = "short_title"}),
      context_(context),
      need_(Need) {}

void OutOfJewelsPopup::buildBody() {
  setTitle("OH DARN!");
  addText("Not enough Gems!", 0, -95, 50, kMessageFont, kSubtitleColour).name = "message";
  offered_ = context_.store.packCovering(need_);
  if (!offered_) {
    // Only a price beyond every pack gets here; the game's prices never do.
    addText("No gem pack covers " + std::to_string(need_) + " gems.", 0, -30, 36).name = "question";
    return;
  }
  addText("Would you like to purchase more Gems?", 0, -30, 36).name = "question";
  // The button's callback gets its own copy of the id, so a press does not read offered_.
  const std::string id = offered_->id;
  auto row = makeGemPackRow(ui(), window(), *offered_, [this, id] {
    if (isClosing()) return;
    context_.store.purchaseItem(id, guard([this] {
                                  if (!isClosing()) close();
                                }));
  });
  row.group->y = 135;
}

}  // namespace hv
