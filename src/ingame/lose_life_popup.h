#pragma once
// The warning before a level whose life is at stake is left: "Exit" spends the life and leaves,
// the close button goes back to the level.
#include <functional>
#include <memory>

#include "ingame/popup_context.h"
#include "ui/popup_window.h"

namespace hv {

struct LoseLifeParams {
  int Level = 0;
  bool showPlay = false;
  std::function<void()> CleanupFunction;
};

class LoseLifePopup : public PopupWindow {
 public:
  static std::shared_ptr<LoseLifePopup> create(const PopupContext& context, Group& parent,
                                               LoseLifeParams params);
  LoseLifePopup(const PopupContext& context, LoseLifeParams params);

 private:
  void buildBody();
  void exitLevel();
  PopupContext context_;
  LoseLifeParams params_;
};

}  // namespace hv
