#pragma once
// The popup of a level whose moves ran out: five more moves for 15 gems, a countdown that urges a
// choice, and the close button to decline (the level is lost). A player short of gems gets the
// store's offer ("OH DARN!") over it.
#include <memory>

#include "game/level_popups.h"
#include "ingame/popup_context.h"
#include "ui/popup_window.h"

namespace hv {

class OutOfMovesPopup : public PopupWindow {
 public:
  static constexpr int kPrice = 15;      // gems for five moves
  static constexpr int kCountdown = 15;  // seconds the countdown runs

  static std::shared_ptr<OutOfMovesPopup> create(const PopupContext& context, Group& parent,
                                                 OutOfMovesParams params);
  OutOfMovesPopup(const PopupContext& context, OutOfMovesParams params);

  static constexpr float kCountdownSize = 110;
  static constexpr float kUrgentGrowth = 1.2f;    // the countdown's last three seconds
  static constexpr double kBuyDelayMs = kGrowMs;  // the buy button waits until the window has grown

  int countdown() const { return countdown_; }

 private:
  void buildBody();
  void buy();
  void decline();
  PopupContext context_;
  OutOfMovesParams params_;
  Text* countdownText_ = nullptr;
  Text* note_ = nullptr;
  std::shared_ptr<Button> buy_;
  TimerHandle countdownTimer_;
  bool urgent_ = false;  // the countdown shows its last seconds
  int countdown_ = kCountdown;
};

}  // namespace hv
