#pragma once
// The life bar of the map's top bar: the lives the player has and, while one is missing, the
// countdown to the next one ("+1 in 25:03") below the bar. At full lives the add button is grey
// and does nothing and the countdown is hidden.
#include <cstdint>
#include <memory>
#include <string>

#include "shell/status_bar.h"

namespace hv {

class LifeBar : public StatusBar {
 public:
  static constexpr float kCountdownY = 50;

  // The add button opens the buy-lives popup in the bar's parent group.
  static std::shared_ptr<LifeBar> create(const UiContext& ui, PlayerModule& player, Group* parent,
                                         std::function<void(Group& where)> openPopup = {});
  LifeBar(const UiContext& ui, PlayerModule& player, StatusBarOptions options)
      : StatusBar(ui, player, std::move(options), "PurchaseLivesPopup") {}

  void refresh() override;
  Text& countdown() { return *countdown_; }

  // "+1 in " and the seconds as two-digit minutes and seconds (a negative time counts as 0).
  static std::string countdownText(std::int64_t seconds);

 private:
  std::shared_ptr<Text> countdown_;
};

}  // namespace hv
