#pragma once
// "BUY GEMS": every gem pack of the store in a list the player can drag, with the one-time share
// promotion first while the account offers it. A pack's button buys it; the popup closes once the
// gems are credited.
#include <memory>
#include <vector>

#include "platform/listener_list.h"
#include "shell/gem_pack_row.h"
#include "shell/store_popup_context.h"
#include "ui/popup_window.h"

namespace hv {

class PurchaseJewelsPopup : public PopupWindow {
 public:
  static constexpr float kFirstRowY = -255;  // window space, below the ribbon
  static constexpr float kListBottom = 490;  // the last row and its margin end above this
  static constexpr float kBottomMargin = 60;

  static std::shared_ptr<PurchaseJewelsPopup> create(const StorePopupContext& context, Group& parent);
  explicit PurchaseJewelsPopup(const StorePopupContext& context);

  Group& list() { return *list_; }
  // Moves the list by `dy` within its bounds and shows only the rows inside the window.
  void scrollBy(float dy);

 private:
  void buildBody();
  void buy(const GemPack& pack);
  void share();
  void layoutRows(bool animate);
  float scrollRoom() const;
  StorePopupContext context_;
  std::shared_ptr<Group> list_;
  std::vector<std::shared_ptr<Group>> rows_;
  std::shared_ptr<Group> shareRow_;
  std::shared_ptr<Button> shareButton_;
  float scroll_ = 0;
  float dragFrom_ = 0;
};

}  // namespace hv
