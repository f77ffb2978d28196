/*
 * Runs two popups that share one body and differ by kind_: the heading, the life count and what
 * follows a refill the player can't pay for. buildBody() registers a frame listener that keeps
 * calling refresh(), which reads the player module afresh, so labels and buttons follow lives that
 * change elsewhere. A press goes to refill() or askFriends(), and end() stops the listener and the
 * spinner before it closes the popup.
 */
#include "shell/lives_popups.h"

#include <fmt/format.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "online/account.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "player/player_module.h"
#include "shell/out_of_jewels_popup.h"
#include "ui/activity_indicator.h"

namespace hv {

// Negative times count as zero. Minutes don't roll over into hours: 425 seconds give 425 / 60 = 7
// and 425 % 60 = 5, hence "in 07:05", while 6000 seconds give "in 100:00".
std::string LivesPopup::countdownText(std::int64_t seconds) {
  seconds = std::max<std::int64_t>(seconds, 0);
  return fmt::format("in {:02}:{:02}", seconds / 60, seconds % 60);
}

LivesPopup::LivesPopup(const StorePopupContext& context, Kind kind)
    : PopupWindow(context.ui, {.window = "long_window", .ribbon = "long_title"}),
      context_(context),
      kind_(kind) {}

std::shared_ptr<PurchaseLivesPopup> PurchaseLivesPopup::create(const StorePopupContext& context,
                                                               Group& parent) {
  auto popup = make<PurchaseLivesPopup>(&parent, context);
  popup->name = "PurchaseLivesPopup";
  popup->build();
  // Not done in the constructor because buildBody() takes weak_from_this(), which is empty until a
  // shared_ptr owns the object.
  popup->buildBody();
  popup->open();
  return popup;
}

std::shared_ptr<OutOfLivesPopup> OutOfLivesPopup::create(const StorePopupContext& context, Group& parent) {
  auto popup = make<OutOfLivesPopup>(&parent, context);
  popup->name = "OutOfLivesPopup";
  popup->build();
  popup->buildBody();
  popup->open();
  return popup;
}

void LivesPopup::buildBody() {
  Display& display = ui().runtime.display();
  if (kind_ == Kind::refill) {
    setTitle("REFILL LIVES");
    addText("You have", 0, -290, 44, kMessageFont, kSubtitleColour).name = "you_have";
    lifeCount_ = &addText("", 0, -232, 52);
    lifeCount_->name = "life_count";
  } else {
    setTitle("OUT OF LIVES");
    auto& text =
        addText("Refill lives to the max to keep playing", 0, -260, 40, kMessageFont, kSubtitleColour);
    text.name = "message";
  }
  for (const float side : {-1.f, 1.f}) {
    auto small = display.image(&window(), "lives_graphic");
    small->x = 200 * side;
    small->y = -60;
    small->rotation = 15 * side;
    small->xScale = small->yScale = 0.6f;
  }
  auto life = display.image(&window(), "lives_graphic");
  life->name = "lives_graphic";
  life->y = -80;
  life->xScale = life->yScale = 1.1f;
  plusOne_ = &addText("+1", 0, -85, 64, kNumberFont, {1, 1, 1, 1});
  plusOne_->name = "plus_one";
  countdown_ = &addText("", 0, 80, 48);
  countdown_->name = "countdown";

  const std::string price = std::to_string(kRefillPrice);
  refill_ = addButton({.background = "buymoves_btn",
                       .label = ButtonLabel{.text = "Refill For    " + price, .size = 36},
                       .onRelease = [this](Button&) { refill(); }},
                      0, 230);
  refill_->name = "refill";
  // The gem sits in the room the blanks leave before the price.
  auto measure = [&](const std::string& text) {
    // A Text without a parent, made only to be measured. Its font and size must match the refill
    // label's, or the gem drifts out of the gap.
    return make<Text>(nullptr, TextOptions{.text = text, .font = refill_->label->font(), .fontSize = 36},
                      &display.fontMetrics())
        ->width();
  };
  auto gem = display.image(refill_.get(), "jewel");
  // From the label's middle, half its width reaches the right edge; taking off the price and half
  // the blanks lands in the gap's centre. With a label 300 wide, a price of 40 and blanks of 40:
  // 150 - 40 - 20 = 90.
  gem->x = refill_->label->width() / 2 - measure(price) - measure("    ") / 2;
  gem->rotation = 20;
  gem->xScale = gem->yScale = 0.4f;

  ask_ = addButton({.background = "ask_fb_btn",
                    .label = ButtonLabel{.text = "Ask Friends!", .size = 40},
                    .onRelease = [this](Button&) { askFriends(); }},
                   0, 380);
  ask_->name = "ask";
  closeButton().onRelease = [this](Button&) { end(); };

  // Fills the empty labels before the first frame. refresh() uses the countdown, the "+1" and both
  // buttons unchecked, so it has to follow their creation.
  refresh();
  std::weak_ptr<DisplayObject> self = weak_from_this();
  // The lambda holds a plain this, so the weak pointer is tried first. A strong one would let the
  // listener keep its own popup alive.
  frame_ = ui().runtime.addFrameListener([this, self] {
    if (self.lock()) refresh();
  });
}

void LivesPopup::refresh() {
  if (isClosing()) return;
  PlayerModule& player = context_.player;
  const bool full = player.lives() >= player.maxLives();
  if (lifeCount_) {
    const std::string count = fmt::format("{}/{} lives!", player.lives(), player.maxLives());
    if (lifeCount_->text() != count) lifeCount_->setText(count);
  }
  const std::string countdown = full ? "Lives are full!" : countdownText(player.timeUntilNextLife());
  if (countdown_->text() != countdown) countdown_->setText(countdown);
  plusOne_->isVisible = !full;
  refill_->setEnabled(!full);
  // The visibility test keeps "Ask Friends!" off while a login hides it; without the test, the
  // next frame would enable it again.
  ask_->setEnabled(!full && ask_->isVisible);
  refill_->alpha = ask_->alpha = full ? 0.5f : 1.f;
}

void LivesPopup::refill() {
  if (isClosing()) return;
  PlayerModule& player = context_.player;
  if (player.currency() < kRefillPrice) {
    Group* parent = this->parent();
    if (!parent) return;
    OutOfJewelsPopup::create(context_, *parent, kRefillPrice);
    // The out-of-lives popup gives way to the gem offer; the refill popup waits below it.
    if (kind_ == Kind::outOfLives) end();
    return;
  }
  // No lives are granted unless the payment goes through.
  if (!player.useCurrency(kRefillPrice)) return;
  if (ui().playSound) ui().playSound("gem", 1.0f);
  context_.account.updateUser({{"currency", player.currency()}});
  player.setAtMaxLives();
  if (context_.logEvent) context_.logEvent("Purchases", {{"name", "Lives"}});
  end();
}

void LivesPopup::askFriends() {
  if (isClosing()) return;
  if (context_.account.isLoggedIn()) {
    openRequestGift();
    return;
  }
  ask_->isVisible = false;
  ask_->setEnabled(false);
  // The spinner is made on the first login and reused on later tries; without particles there is
  // none.
  if (context_.particles && !spinner_) {
    spinner_ =
        CVActivityIndicator::create(*context_.particles, ui().runtime.display().resources(), &window());
    spinner_->y = ask_->y;
  }
  if (spinner_) spinner_->start();
  // Undoes the waiting state for success and failure alike. Visibility comes back before
  // refresh(), which enables the button only when it is visible.
  auto back = guard([this] {
    ask_->isVisible = true;
    if (spinner_) spinner_->stop();
    refresh();
  });
  context_.account.LoginToFacebook(guard([this, back] {
                                     back();
                                     if (!isClosing()) openRequestGift();
                                   }),
                                   back);
}

void LivesPopup::openRequestGift() {
  if (!context_.openRequestGift) {
    log::line("RequestGiftPopup is not part of the game yet");
    return;
  }
  // The request goes into the same parent, and this popup stays open.
  if (Group* parent = this->parent()) context_.openRequestGift(*parent);
}

void LivesPopup::end() {
  if (isClosing()) return;
  frame_.cancel();
  if (spinner_) spinner_->stop();
  close();
}

}  // namespace hv
