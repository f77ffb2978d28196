/*
 * Sells one booster for gems and offers a way to ask friends for gifts. create builds the window,
 * fills in the body from the parameters and opens it. From there buy either charges the player,
 * closes the popup and runs the caller's purchase function, or hands over to the shortage popup.
 * askFriends opens the gift request directly or after a login, during which an indicator may
 * replace its button. The hooks in the context are optional, and several fall back to a log line.
 */
#include "ingame/buy_booster_popup.h"

#include <nlohmann/json.hpp>

#include "platform/log.h"
#include "platform/runtime.h"
#include "player/player_module.h"
#include "ui/text_wrap.h"

namespace hv {
namespace {

constexpr float kHeadingY = -250;
constexpr float kIconY = -110;
constexpr float kDescriptionY = 55;
constexpr float kAskY = 235;
constexpr float kBuyY = 380;
constexpr float kDescriptionSize = 44;

}  // namespace

std::shared_ptr<BuyBoosterPopup> BuyBoosterPopup::create(const PopupContext& context, Group& parent,
                                                         BuyBoosterParams params) {
  auto popup = make<BuyBoosterPopup>(&parent, context, std::move(params));
  popup->name = "BuyBoosterPopup";
  popup->build();
  popup->buildBody();
  popup->open();
  return popup;
}

BuyBoosterPopup::BuyBoosterPopup(const PopupContext& context, BuyBoosterParams params)
    : PopupWindow(context.ui, {.window = "long_window", .ribbon = "long_title"}),
      context_(context),
      params_(std::move(params)) {}

void BuyBoosterPopup::buildBody() {
  auto& display = ui().runtime.display();
  setTitle("BUY BOOSTER");
  addText(params_.name, 0, kHeadingY, 60, kTitleFont, kSubtitleColour).name = "heading";
  auto icon = display.image(&window(), "icon-" + params_.name);
  icon->name = "icon";
  icon->y = kIconY;
  // The description breaks its lines within the window, keeping numbers with their nouns.
  auto& metrics = display.fontMetrics();
  // Lines are measured at the same size the text is drawn with, so the breaks fit three quarters
  // of the window's width.
  const std::string lines = wrapKeepingNumbers(
      params_.description, windowWidth() * 0.75f,
      [&](std::string_view line) { return metrics.measure(kMessageFont, kDescriptionSize, line, 0).width; });
  addText(lines, 0, kDescriptionY, kDescriptionSize).name = "description";

  if (context_.particles) {
    indicator_ = CVActivityIndicator::create(*context_.particles, display.resources(), &window());
    indicator_->y = kAskY;
  }
  ask_ = addButton({.background = "ask_fb_btn",
                    .label = ButtonLabel{.text = "Ask Friends!", .size = 40},
                    .onRelease = [this](Button&) { askFriends(); }},
                   0, kAskY);
  ask_->name = "askFriends";

  const std::string price = std::to_string(params_.cost);
  buy_ = addButton({.background = "buymoves_btn",
                    .label = ButtonLabel{.text = "Buy For     " + price, .size = 40},
                    .onRelease = [this](Button&) { buy(); }},
                   0, kBuyY);
  buy_->name = "buy";
  // The gem stands in the room the five spaces leave before the price.
  auto measure = [&](const std::string& text) {
    return metrics.measure(buy_->label->font(), buy_->label->fontSize(), text, 0).width;
  };
  auto gem = display.image(buy_.get(), "jewel");
  gem->name = "gem";
  // With a centred label 300 wide, a price of 30 and spaces of 50, the price starts at 120 and the
  // gap runs from 70 to 120. The gem lands at 150 - 30 - 25 = 95, its middle.
  gem->x = buy_->label->width() / 2 - measure(price) - measure("     ") / 2;
  gem->rotation = 20;
  gem->xScale = gem->yScale = 0.45f;
}

void BuyBoosterPopup::buy() {
  if (isClosing()) return;
  PlayerModule* player = context_.player;
  const int gems = player ? player->currency() : 0;
  // Exactly the price is enough: 15 gems buy a booster that costs 15. Without a player the
  // purchase is refused whatever the cost.
  if (!player || gems < params_.cost) {
    // This popup stays below the shortage popup, so the player can buy once the gems are there.
    Group* parentGroup = parent();
    if (context_.openOutOfJewels && parentGroup)
      context_.openOutOfJewels(*parentGroup, params_.cost);
    else
      log::line("Opening OutOfJewelsPopup (Need {})", params_.cost);
    return;
  }
  log::line("Purchasing booster was succesfull");
  if (context_.logEvent) context_.logEvent("Purchases", {{"name", params_.name}, {"level", params_.Level}});
  player->useCurrency(params_.cost);
  if (ui().playSound) ui().playSound("gem", 1.0f);
  // Comes after useCurrency, so the balance sent is the one left after paying.
  if (context_.updateUser) context_.updateUser({{"currency", player->currency()}});
  // Holds the popup until the end of this method, since params_ is still read after close and the
  // purchase function may run any scene code.
  auto keep = shared_from_this();
  close();  // every button off at once, then the shrink-out
  if (params_.PurchaseFunction) params_.PurchaseFunction();
}

void BuyBoosterPopup::askFriends() {
  if (isClosing()) return;
  if (context_.isLoggedIn && context_.isLoggedIn()) {
    openRequestGift();
    return;
  }
  showAskButton(false);
  std::weak_ptr<DisplayObject> weak = weak_from_this();
  auto answered = [this, weak](bool loggedIn) {
    // The login may answer after the popup is gone, so this check has to come before any use of
    // the captured this.
    if (weak.expired()) return;
    showAskButton(true);
    if (loggedIn) openRequestGift();
  };
  if (!context_.loginToFacebook) {
    log::line("Facebook login is not available");
    answered(false);
    return;
  }
  context_.loginToFacebook([answered] { answered(true); }, [answered] { answered(false); });
}

void BuyBoosterPopup::showAskButton(bool shown) {
  ask_->isVisible = shown;
  // A login answered while the popup is shrinking out must not make the button live again.
  ask_->setEnabled(shown && !isClosing());
  if (!indicator_) return;
  if (shown)
    indicator_->stop();
  else
    indicator_->start();
}

void BuyBoosterPopup::openRequestGift() {
  Group* parentGroup = parent();
  if (context_.openRequestGift && parentGroup)
    context_.openRequestGift(*parentGroup, "lives");
  else
    log::line("Opening RequestGiftPopup (lives)");
}

}  // namespace hv
