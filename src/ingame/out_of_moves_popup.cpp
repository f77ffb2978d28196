#include "ingame/out_of_moves_popup.h"

#include "platform/runtime.h"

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
  countdownText_ = &addText(std::to_string(countdown_), 0, 5, 110, kNumberFont);
  countdownText_->name = "countdown";
  // The countdown urges a choice; at 0 it stops and the popup waits.
  countdownTimer_ = every(
      1000,
      [this] {
        countdown_ = std::max(0, countdown_ - 1);
        countdownText_->setText(std::to_string(countdown_));
        if (countdown_ <= 3) countdownText_->color = Color::rgb255(230, 40, 30);
      },
      kCountdown);

  const std::string price = std::to_string(kPrice);
  auto buy = addButton({.background = "buymoves_btn",
                        .label = ButtonLabel{.text = "BUY +5 MOVES FOR      " + price, .size = 30}},
                       0, 175);
  buy->name = "buy";
  // The gem stands in the room the spaces leave before the price.
  auto& display = ui().runtime.display();
  auto measure = [&](const std::string& text) {
    return make<Text>(nullptr, TextOptions{.text = text, .font = buy->label->font(), .fontSize = 30},
                      &display.fontMetrics())
        ->width();
  };
  auto gem = display.image(buy.get(), "jewel");
  gem->x = buy->label->width() / 2 - measure(price) - measure("      ") / 2;
  gem->rotation = 20;
  gem->xScale = gem->yScale = 0.45f;
  // Gems cannot buy moves until the store opens: the offer is shown greyed and never enabled.
  buy->setEnabled(false);
  buy->alpha = 0.6f;
  if (buy->background) buy->background->fillEffect = {.kind = FillEffect::Kind::Greyscale};
  gem->fillEffect = {.kind = FillEffect::Kind::Greyscale};
  buy->label->color = {0.35f, 0.35f, 0.35f, 1};
  addText("Extra moves are coming soon", 0, 262, 30).name = "note";

  closeButton().onRelease = [this](Button&) { decline(); };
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
