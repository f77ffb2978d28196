#pragma once
// The booster bar along the bottom of the game screen: one tab per booster, locked below the level
// at which the booster becomes available, showing the stock the player owns or an offer to buy one.
// A tap on a stocked tab hands the booster to the game scene; a tap on an empty tab (or on a booster
// bought on use, "Extra Moves") opens the buy popup. The bar also keeps the temporary booster of
// the level that introduces one, pulses a tab to draw the eye, and is switched off and on as a
// whole or tab by tab (during chains, boosters and the tutorial).
//
// A tab's background frame tells its state: 1 "yellow_tab" locked, 2 "blue_tab" bought on use,
// 3 "green_tab" none owned, 4 "red_tab" owned.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/level_popups.h"
#include "platform/anim/tweens.h"
#include "platform/display/image.h"
#include "platform/display/sprite.h"
#include "platform/display/text.h"
#include "ui/buttons.h"

namespace hv {

class PlayerModule;

// One booster as the bar is given it.
struct BoosterRecord {
  std::string name;
  std::string description;
  std::optional<int> count;  // owned; none for a booster that is bought and used at once
  int cost = 0;              // gems for one
  int levelAvailable = 0;    // the first level at which it can be used
};

// The bar of a level: the player's four booster records (the built-in ones without a player),
// followed by "Extra Moves", bought and used at once for 15 gems from level 5.
std::vector<BoosterRecord> levelBoosters(const PlayerModule* player);

class BoosterTab : public Group {
 public:
  enum Frame { kLocked = 1, kBoughtOnUse = 2, kNoneOwned = 3, kOwned = 4 };

  std::string name;
  std::string description;
  std::optional<int> count;  // what the tab shows and uses, the temporary booster included
  int cost = 0;
  bool isLocked = false;
  bool isEnabled = true;
  bool isFocused = false;
  bool hasTemporary = false;

  std::shared_ptr<Sprite> background;
  std::shared_ptr<Image> icon;          // none on a locked tab
  std::shared_ptr<Image> lock;          // only on a locked tab
  std::shared_ptr<Text> count_label;    // only with a count: "x" and the count
  std::shared_ptr<Image> add_icon;      // only with a count: "add_booster_btn"
  std::shared_ptr<ButtonState> button;  // none on a locked tab
  ScopedTween pulse;

  int frame() const { return background ? background->frame() : 0; }
  // Where a finger taps the tab: its icon (or padlock), in content space.
  Point touchPoint() const;
  // The label and the add image as the count says, and the frame to match.
  void showCount();
};

class BoosterManager : public Group {
 public:
  static constexpr float kTabScaleX = 0.4f;
  static constexpr float kTabScaleY = 0.45f;
  static constexpr float kBottomBarHeight = 170;
  static constexpr double kPulseMs = 500;
  static constexpr float kPulseExposure = 0.3f;
  static constexpr float kSteadyExposure = 0.2f;  // a focused tab with reduced motion

  struct Context {
    UiContext ui;
    PlayerModule* player = nullptr;  // the stock that buying and using change; none: only the tabs
    // Opens the buy popup in the bar; empty: the log names the popup.
    std::function<void(Group& parent, BuyBoosterParams params)> openBuyPopup;
  };
  using Activate = std::function<void(std::string_view name)>;

  // The empty bar, in `parent`.
  static std::shared_ptr<BoosterManager> create(Context context, Group* parent, int level);
  BoosterManager(Context context, int level);

  // Makes one tab per record, across the width of the screen, below `yPos` (the bottom bar's top).
  void init(const std::vector<BoosterRecord>& records, int level, Activate activate, float yPos);

  void selectedBooster(std::string_view name);
  // The game scene has carried out the booster: one goes from the tab (the temporary one first,
  // else one of the player's stock).
  void useBoosterByName(std::string_view name);
  void purchaseBooster(BoosterTab& tab);
  void addTemporaryBooster(std::string_view name);
  void showDetails(BoosterTab& tab);
  void focusBooster(std::string_view name);
  void unFocus(std::string_view name);
  void disableAll();
  void enableAll();
  void enableBoosterByName(std::string_view name);
  BoosterTab* getBoosterByName(std::string_view name);

  const std::vector<std::shared_ptr<BoosterTab>>& boosters() const { return boosters_; }
  float yPos() const { return yPos_; }

 private:
  std::shared_ptr<BoosterTab> makeTab(const BoosterRecord& record, bool locked);
  void layOut(BoosterTab& tab, float screenHeight) const;
  void setEnabled(BoosterTab& tab, bool enabled);
  void pulse(const std::weak_ptr<BoosterTab>& tab, bool up);

  Context context_;
  int level_;
  std::vector<std::shared_ptr<BoosterTab>> boosters_;
  float slotWidth_ = 0;
  Activate activateFunction_;
  float yPos_ = 0;
};

}  // namespace hv
