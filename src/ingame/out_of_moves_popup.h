#pragma once
// The popup of a level whose moves ran out. The store that sells five more moves is not open
// yet: the offer stands greyed with a note, and the close button declines (the level is lost).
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

  int countdown() const { return countdown_; }

 private:
  void buildBody();
  void decline();
  PopupContext context_;
  OutOfMovesParams params_;
  Text* countdownText_ = nullptr;
  TimerHandle countdownTimer_;
  int countdown_ = kCountdown;
};

}  // namespace hv
