#pragma once
// The popup that sells one booster: its name, icon and description, "Buy For" its price in gems,
// and "Ask Friends!" for gifts. A player with too few gems is sent to the gem shortage popup ("OH
// DARN!"), which opens over this one; this one stays open below it. A purchase disables the
// buttons at once, so one popup sells one booster.
#include <memory>

#include "game/level_popups.h"
#include "ingame/popup_context.h"
#include "ui/activity_indicator.h"
#include "ui/popup_window.h"

namespace hv {

class BuyBoosterPopup : public PopupWindow {
 public:
  static std::shared_ptr<BuyBoosterPopup> create(const PopupContext& context, Group& parent,
                                                 BuyBoosterParams params);
  BuyBoosterPopup(const PopupContext& context, BuyBoosterParams params);

  Button& buyButton() { return *buy_; }
  Button& askButton() { return *ask_; }
  CVActivityIndicator* indicator() { return indicator_.get(); }

 private:
  void buildBody();
  void buy();
  void askFriends();
  void openRequestGift();
  void showAskButton(bool shown);

  PopupContext context_;
  BuyBoosterParams params_;
  std::shared_ptr<Button> buy_;
  std::shared_ptr<Button> ask_;
  std::shared_ptr<CVActivityIndicator> indicator_;
};

}  // namespace hv
