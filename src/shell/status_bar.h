#pragma once
// The counters of the map's top bar and the offers popup: a bar picture, a count in the numbers
// font and an add button. A bar refreshes itself from the player record every frame while it
// stands, through a per-frame listener it holds; destroy() stops that and removes the bar.
//
//   auto gems = JewelBar::create(ui, player, &topBar, {.openPopup = openGemStore});
//   ...
//   gems->destroy();  // the owner's clean-up
//
// JewelBar counts gems (`currency`), TokenBar counts `tokens`; LifeBar (life_bar.h) adds the
// countdown to the next life.
#include <functional>
#include <memory>
#include <string>

#include "platform/listener_list.h"
#include "platform/scoped.h"
#include "player/player_module.h"
#include "ui/buttons.h"

namespace hv {

struct StatusBarOptions {
  // Where the add button's popup opens; none: the bar's parent group.
  std::weak_ptr<Group> popupGroup{};
  // Opens the bar's popup in the given group; none: the log names the popup that would open.
  std::function<void(Group& where)> openPopup{};
};

class StatusBar : public Group {
 public:
  static constexpr const char* kNumberFont = "Stanberry";
  // The count sits in the bar's dark slot, right of its icon; the add button on its right end.
  static constexpr float kCountX = 17, kAddX = 100;

  StatusBar(const UiContext& ui, PlayerModule& player, StatusBarOptions options, std::string popupName);
  ~StatusBar() override;

  // Stops the per-frame refresh and removes the bar.
  void destroy();
  // Shows the player record as it is now; runs every frame while the bar stands.
  virtual void refresh() = 0;

  Text& count() { return *count_; }
  Button& addButton() { return *add_; }
  bool isRefreshing() const { return frame_.isActive(); }

 protected:
  // Builds the bar picture, the count and the add button, and starts the per-frame refresh.
  void build(const std::string& barFrame);
  void setCount(int value);
  PlayerModule& player() { return player_; }
  const UiContext& ui() const { return ui_; }

 private:
  void openPopup();

  UiContext ui_;
  PlayerModule& player_;
  StatusBarOptions options_;
  std::string popupName_;
  std::shared_ptr<Text> count_;
  std::shared_ptr<Button> add_;
  int shown_ = -1;
  ScopedListener frame_;
};

class JewelBar : public StatusBar {
 public:
  static std::shared_ptr<JewelBar> create(const UiContext& ui, PlayerModule& player, Group* parent,
                                          StatusBarOptions options = {});
  JewelBar(const UiContext& ui, PlayerModule& player, StatusBarOptions options)
      : StatusBar(ui, player, std::move(options), "PurchaseJewelsPopup") {}
  void refresh() override { setCount(player().currency()); }
};

class TokenBar : public StatusBar {
 public:
  static std::shared_ptr<TokenBar> create(const UiContext& ui, PlayerModule& player, Group* parent,
                                          StatusBarOptions options = {});
  TokenBar(const UiContext& ui, PlayerModule& player, StatusBarOptions options)
      : StatusBar(ui, player, std::move(options), "ReferralPopup") {}
  void refresh() override { setCount(player().tokens()); }
};

}  // namespace hv
