#include "ingame/out_of_moves_popup.h"

#include <fmt/format.h>

#include "platform/runtime.h"
#include "player/player_module.h"

namespace hv {

std::shared_ptr<OutOfMovesPopup> OutOfMovesPopup::create(const PopupContext& context, Group& parent,
                                                         OutOfMovesParams params) {
  auto popup = make<OutOfMovesPopup>(&parent, context, std::move(params));
  popup->name = "OutOfMovesPopup";
  popup->build();
  popup->buildBody();
  popup->open();
  return popup;
}

OutOfMovesPopup::OutOfMovesPopup(const PopupContext& context, OutOfMovesParams params)
    : PopupWindow(context.ui, {.window = "small_window", .ribbon = "long_title"}),
      context_(context),
      params_(std::move(params)) {}

void OutOfMovesPopup::buildBody() {
  setTitle("OUT OF MOVES!");
  addText("Continue playing?", 0, -110, 48).name = "message";
  countdownText_ = &addText(std::to_string(countdown_), 0, 5, kCountdownSize, kNumberFont);
  countdownText_->name = "countdown";
  // The countdown urges a choice; at 0 it stops and the popup waits.
  countdownTimer_ = every(
      1000,
      [this] {
        countdown_ = std::max(0, countdown_ - 1);
        countdownText_->setText(std::to_string(countdown_));
        // The last seconds turn red and, for those who cannot tell red, larger.
        if (countdown_ <= 3 && !urgent_) {
          urgent_ = true;
          countdownText_->color = Color::rgb255(230, 40, 30);
          countdownText_->setFontSize(countdownText_->fontSize() * kUrgentGrowth);
        }
      },
      kCountdown);

  const std::string price = std::to_string(kPrice);
  buy_ = addButton({.background = "buymoves_btn",
                    .label = ButtonLabel{.text = "BUY +5 MOVES FOR      " + price, .size = 30},
                    .onRelease = [this](Button&) { buy(); }},
                   0, 175);
  buy_->name = "buy";
  // The gem stands in the room the spaces leave before the price.
  auto& display = ui().runtime.display();
  auto measure = [&](const std::string& text) {
    return make<Text>(nullptr, TextOptions{.text = text, .font = buy_->label->font(), .fontSize = 30},
                      &display.fontMetrics())
        ->width();
  };
  auto gem = display.image(buy_.get(), "jewel");
  gem->x = buy_->label->width() / 2 - measure(price) - measure("      ") / 2;
  gem->rotation = 20;
  gem->xScale = gem->yScale = 0.45f;
  buy_->setEnabled(false);
  after(kBuyDelayMs, [this] {
    if (!isClosing()) buy_->setEnabled(true);
  });
  note_ = &addText("", 0, 262, 30);
  note_->name = "note";

  closeButton().onRelease = [this](Button&) { decline(); };
}

void OutOfMovesPopup::buy() {
  if (isClosing()) return;
  PlayerModule* player = context_.player;
  const int gems = player ? player->currency() : 0;
  if (gems < kPrice) {
    // The gem offer opens over this popup, which waits below it with its countdown running, so
    // the player can buy the moves once the gems are in.
    if (context_.openOutOfJewels && parent()) {
      context_.openOutOfJewels(*parent(), kPrice);
      return;
    }
    const int missing = kPrice - gems;
    note_->setText(fmt::format("You need {} more gem{}", missing, missing == 1 ? "" : "s"));
    return;
  }
  if (context_.logEvent) context_.logEvent("Boosters", {{"name", "Extra Moves"}});
  if (!player->useCurrency(kPrice)) return;
  if (ui().playSound) ui().playSound("gem", 1.0f);
  if (context_.updateUser) context_.updateUser({{"currency", player->currency()}});
  countdownTimer_.cancel();
  auto keep = shared_from_this();
  close();  // turns both buttons off, then shrinks out
  if (params_.PurchaseFunction) params_.PurchaseFunction();
}

void OutOfMovesPopup::decline() {
  if (isClosing()) return;
  beginClosing();
  countdownTimer_.cancel();
  // Declining loses the level at once: no shrink-out, the level-failed popup follows.
  auto keep = shared_from_this();
  if (params_.CancelFunction) params_.CancelFunction();
  removeSelf();
}

}  // namespace hv
