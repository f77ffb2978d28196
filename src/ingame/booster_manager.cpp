/*
 * Puts a row of booster tabs along the bottom of the screen and turns taps on them into use or
 * purchase. After init has made the tabs, a tap runs selectedBooster, which calls the activation
 * function or opens the buy popup, whose purchase comes back through purchaseBooster. A stocked
 * booster is not taken off at the tap: its count drops when useBoosterByName is called. A tab's
 * count is the bar's own copy, changed beside the player's stock and followed by showCount.
 * Lookups return the first tab with the name, so names must differ.
 */
#include "ingame/booster_manager.h"

#include <algorithm>

#include <fmt/format.h>

#include "platform/log.h"
#include "platform/runtime.h"
#include "player/booster.h"
#include "player/player_module.h"
#include "ui/sprite_sheets.h"

namespace hv {
namespace {

constexpr const char* kTitleFont = "GrilledCheeseBTNToasted";
constexpr float kCountSize = 28;
// Below the background's top edge: the round window of the tab art, where the icon stands, and
// the corner that holds the count or the add image.
constexpr float kIconDrop = 62;
constexpr float kCountDrop = 101;
constexpr float kCountX = 30;
constexpr float kCountFromBottom = 16;  // the count keeps this far above the screen's edge
constexpr float kIconScale = 0.5f;
constexpr float kLockScale = 0.45f;
constexpr float kAddScale = 0.6f;
// The bottom bar's top edge lies this far above the board's lowest row; a tab keeps below it.
constexpr float kBoardGap = 12;

}  // namespace

std::vector<BoosterRecord> levelBoosters(const PlayerModule* player) {
  std::vector<BoosterRecord> records;
  for (const Booster& b : player ? player->boosters() : builtInBoosters())
    records.push_back({b.name, b.description, b.count, b.cost, b.levelAvailable});
  // The missing count is what marks a booster as bought on use: makeTab gives it no label,
  // selectedBooster sends each tap to the popup, and purchaseBooster activates it instead of
  // stocking it.
  records.push_back({"Extra Moves", "Add 5 Extra Moves!", std::nullopt, 15, 5});
  return records;
}

// A tab without a count returns at once and so keeps the frame makeTab gave it. At zero the label
// text becomes "x0" but is hidden, and the add image stands in its place.
void BoosterTab::showCount() {
  if (!count) return;
  if (count_label) count_label->setText(fmt::format("x{}", *count));
  const bool owned = *count > 0;
  if (count_label) count_label->isVisible = owned;
  if (add_icon) add_icon->isVisible = !owned;
  if (background) background->setFrame(owned ? kOwned : kNoneOwned);
}

// The bar must be owned by a shared_ptr, as here, because makeTab, showDetails and pulse call
// shared_from_this.
std::shared_ptr<BoosterManager> BoosterManager::create(Context context, Group* parent, int level) {
  auto bar = std::make_shared<BoosterManager>(std::move(context), level);
  bar->name = "boosterBar";
  if (parent) parent->insert(bar);
  return bar;
}

BoosterManager::BoosterManager(Context context, int level) : context_(std::move(context)), level_(level) {}

void BoosterManager::init(const std::vector<BoosterRecord>& records, int level, Activate activate,
                          float yPos) {
  level_ = level;
  activateFunction_ = std::move(activate);
  yPos_ = yPos;
  auto& display = context_.ui.runtime.display();
  const std::size_t n = records.size();
  // Returns before the slot width is divided by zero tabs.
  if (n == 0) return;
  slotWidth_ = display.contentWidth() / float(n);
  for (std::size_t i = 0; i < n; ++i) {
    const BoosterRecord& record = records[i];
    auto tab = makeTab(record, level < record.levelAvailable);
    // The n tabs stand at the centres of n equal slots across the screen.
    tab->x = display.centerX() - float(n + 1) / 2 * slotWidth_ + float(i + 1) * slotWidth_;
    tab->y = yPos + 0.7f * (display.contentHeight() - yPos);
    layOut(*tab, display.contentHeight());
    boosters_.push_back(tab);
  }
  log::line("Booster Manager Initialized");
}

std::shared_ptr<BoosterTab> BoosterManager::makeTab(const BoosterRecord& record, bool locked) {
  auto& display = context_.ui.runtime.display();
  auto tab = std::make_shared<BoosterTab>();
  insert(tab);
  tab->name = record.name;
  tab->description = record.description;
  tab->count = record.count;
  tab->cost = record.cost;
  tab->isLocked = locked;
  tab->background =
      display.sprite(tab.get(), levelSprites, {"yellow_tab", "blue_tab", "green_tab", "red_tab"},
                     {{"tab", {1, 2, 3, 4}, 1000, 1}});
  tab->background->xScale = kTabScaleX;
  tab->background->yScale = kTabScaleY;
  tab->background->anchorY = 0;
  // A locked tab ends here with no icon, count label or button, so later code has to check those
  // pointers.
  if (locked) {
    tab->background->setFrame(BoosterTab::kLocked);
    tab->lock = display.sheetImage(tab.get(), levelSprites, "lock");
    tab->lock->xScale = tab->lock->yScale = kLockScale;
    tab->isEnabled = false;
    return tab;
  }
  tab->icon = display.sheetImage(tab.get(), levelSprites, "icon-" + record.name);
  tab->icon->xScale = tab->icon->yScale = kIconScale;
  if (record.count) {
    tab->count_label = display.text(tab.get(), {.text = "", .font = kTitleFont, .fontSize = kCountSize});
    tab->count_label->name = "count_label";
    tab->count_label->x = kCountX;
    tab->add_icon = display.image(tab.get(), "add_booster_btn");
    tab->add_icon->name = "add_icon";
    tab->add_icon->xScale = tab->add_icon->yScale = kAddScale;
    tab->add_icon->x = kCountX;
    tab->showCount();
  } else {
    tab->background->setFrame(BoosterTab::kBoughtOnUse);
  }
  // The tab holds the button and the bar holds the tab, so a strong pointer in the handler could
  // keep the bar alive through itself. The name is copied because the record belongs to the
  // caller.
  std::weak_ptr<BoosterManager> weak = std::static_pointer_cast<BoosterManager>(shared_from_this());
  const std::string name = record.name;
  tab->button = CreateButton(context_.ui, tab, [weak, name](DisplayObject&) {
    if (auto bar = weak.lock()) bar->selectedBooster(name);
  });
  return tab;
}

void BoosterManager::layOut(BoosterTab& tab, float screenHeight) const {
  // The tab rises from the screen's bottom edge, its top half the bottom bar's height above its
  // centre; on a short screen (1024 high) that would cover the board's lowest row, so it keeps below.
  const float top = std::max(-kBottomBarHeight / 2, yPos_ + kBoardGap - tab.y);
  // With a screen 1024 high and yPos 924, the tab's y is 994. The top is then max(-85, 924 + 12 -
  // 994) = -58 and 88 units show. The icon goes to -58 + min(62, 44) = -14, halfway down the
  // visible part, and the count to min(43, 14) = 14, held up by the screen's edge.
  const float shown = screenHeight - tab.y - top;
  tab.background->y = top;
  const float iconY = top + std::min(kIconDrop, shown / 2);
  if (tab.lock) tab.lock->y = iconY;
  if (tab.icon) tab.icon->y = iconY;
  const float countY = std::min(top + kCountDrop, screenHeight - kCountFromBottom - tab.y);
  if (tab.count_label) tab.count_label->y = countY;
  if (tab.add_icon) tab.add_icon->y = countY - 6;
}

Point BoosterTab::touchPoint() const {
  const DisplayObject* face = icon ? static_cast<const DisplayObject*>(icon.get()) : lock.get();
  return face ? face->localToContent({0, 0}) : localToContent({0, 0});
}

// The pointer belongs to the bar and is null for an unknown name, which is logged; callers must
// check it.
BoosterTab* BoosterManager::getBoosterByName(std::string_view name) {
  for (auto& tab : boosters_)
    if (tab->name == name) return tab.get();
  log::line("Booster requested does not exsist: {}", name);
  return nullptr;
}

void BoosterManager::selectedBooster(std::string_view name) {
  BoosterTab* tab = getBoosterByName(name);
  if (!tab || tab->isLocked) return;
  // Both a zero count and a missing one fall through to the buy popup.
  if (tab->count && *tab->count > 0) {
    if (activateFunction_) activateFunction_(tab->name);
    return;
  }
  showDetails(*tab);
}

void BoosterManager::showDetails(BoosterTab& tab) {
  // The popup may outlast the bar or the tab, so its callback holds weak pointers and does nothing
  // once either is gone.
  std::weak_ptr<BoosterTab> weakTab = std::static_pointer_cast<BoosterTab>(tab.shared_from_this());
  std::weak_ptr<BoosterManager> weak = std::static_pointer_cast<BoosterManager>(shared_from_this());
  BuyBoosterParams params{tab.name, tab.description, tab.cost, level_, [weak, weakTab] {
                            auto bar = weak.lock();
                            auto t = weakTab.lock();
                            // The two locked pointers keep the bar and the tab alive for the whole
                            // call, even if the activation removes them from the scene.
                            if (bar && t) bar->purchaseBooster(*t);
                          }};
  if (context_.openBuyPopup) {
    context_.openBuyPopup(*this, std::move(params));
    return;
  }
  log::line("Opening BuyBoosterPopup ({}, Level {})", params.name, params.Level);
}

// Charges nothing: BuyBoosterPopup has taken the gems before it calls this.
void BoosterManager::purchaseBooster(BoosterTab& tab) {
  if (!tab.count) {
    // Bought on use: the moves are added at once.
    const std::string name = tab.name;
    if (activateFunction_) activateFunction_(name);
    unFocus(name);
    return;
  }
  if (context_.player) context_.player->addBooster(tab.name);
  *tab.count += 1;
  tab.showCount();
}

// A tab showing 3, one of them temporary, goes to 2 on the first use and leaves the player's stock
// alone. The second use takes it to 1 and removes one from the stock. Without a positive count
// nothing happens, not even the sound.
void BoosterManager::useBoosterByName(std::string_view name) {
  BoosterTab* tab = getBoosterByName(name);
  if (!tab || !tab->count || *tab->count <= 0) return;
  *tab->count -= 1;
  if (context_.ui.playSound) context_.ui.playSound("booster", 1.0f);
  if (tab->hasTemporary) {
    tab->hasTemporary = false;
    log::line("Used a Temporary Booster {}", name);
  } else {
    if (context_.player) context_.player->removeBooster(name);
    log::line("Used a Booster: {}", name);
  }
  tab->showCount();
}

void BoosterManager::addTemporaryBooster(std::string_view name) {
  BoosterTab* tab = getBoosterByName(name);
  if (!tab || !tab->count || tab->isLocked) return;
  // The flag makes the next use spend this extra one; the player's stock is not told of it.
  tab->hasTemporary = true;
  *tab->count += 1;
  tab->showCount();
  log::line("Added Temporary Booster for Current Level");
}

void BoosterManager::focusBooster(std::string_view name) {
  BoosterTab* tab = getBoosterByName(name);
  // A second call while focused must not start another pulse beside the running one.
  if (!tab || tab->isFocused) return;
  tab->isFocused = true;
  // With reduced motion the tab is lit and stays lit instead of pulsing.
  if (context_.ui.viewOptions().reducedMotion) {
    if (tab->background)
      tab->background->fillEffect = {.kind = FillEffect::Kind::Exposure, .exposure = kSteadyExposure};
    return;
  }
  pulse(std::static_pointer_cast<BoosterTab>(tab->shared_from_this()), true);
}

// Runs one half of the pulse, 0 to 0.3 or back, and its completion starts the other half, so the
// light swings until unFocus cancels the tween. The weak pointers let the chain end by itself when
// the bar or tab is gone.
void BoosterManager::pulse(const std::weak_ptr<BoosterTab>& weak, bool up) {
  auto tab = weak.lock();
  if (!tab || !tab->background) return;
  std::weak_ptr<Sprite> background = tab->background;
  std::weak_ptr<BoosterManager> bar = std::static_pointer_cast<BoosterManager>(shared_from_this());
  const float from = up ? 0.f : kPulseExposure, to = up ? kPulseExposure : 0.f;
  tab->pulse = context_.ui.runtime.tweens().value(
      from, to,
      {.time = kPulseMs,
       .ease = ease::outBack,
       .onComplete =
           [bar, weak, up] {
             if (auto b = bar.lock()) b->pulse(weak, !up);
           }},
      [background](float v) {
        if (auto b = background.lock()) b->fillEffect = {.kind = FillEffect::Kind::Exposure, .exposure = v};
      },
      weak);
}

void BoosterManager::unFocus(std::string_view name) {
  BoosterTab* tab = getBoosterByName(name);
  if (!tab || !tab->isFocused) return;
  tab->isFocused = false;
  // The tween is cancelled before the effect is cleared, or its next step would light the tab
  // again.
  tab->pulse.cancel();
  // The pulse stops with the tab at its own light.
  if (tab->background) tab->background->fillEffect = {};
}

void BoosterManager::setEnabled(BoosterTab& tab, bool enabled) {
  // Keeps enableAll and enableBoosterByName from switching on a tab whose level has not been
  // reached.
  if (tab.isLocked) return;
  tab.isEnabled = enabled;
  if (tab.button) tab.button->isEnabled = enabled;
}

void BoosterManager::disableAll() {
  for (auto& tab : boosters_) setEnabled(*tab, false);
}

void BoosterManager::enableAll() {
  for (auto& tab : boosters_) setEnabled(*tab, true);
}

void BoosterManager::enableBoosterByName(std::string_view name) {
  if (BoosterTab* tab = getBoosterByName(name)) setEnabled(*tab, true);
}

}  // namespace hv
