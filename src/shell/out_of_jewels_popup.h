#pragma once
// "OH DARN!": the player's gems do not cover a price (`Need`). It offers the first pack that
// would, and closes once that pack's gems are credited, so the popup below can sell again.
#include <memory>

#include "shell/gem_pack_row.h"
#include "shell/store_popup_context.h"
#include "ui/popup_window.h"

namespace hv {

class OutOfJewelsPopup : public PopupWindow {
 public:
  static std::shared_ptr<OutOfJewelsPopup> create(const StorePopupContext& context, Group& parent, int Need);
  OutOfJewelsPopup(const StorePopupContext& context, int Need);

  // The pack offered; none when even the largest with the player's gems falls short of `Need`.
  const GemPack* offered() const { return offered_; }

 private:
  void buildBody();
  StorePopupContext context_;
  int need_;
  const GemPack* offered_ = nullptr;
};

}  // namespace hv
