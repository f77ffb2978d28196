/*
 * Takes a star rating in two steps within one window. create() builds the popup at once but opens
 * it only after kShowDelayMs. The touch pad over the stars feeds starAt() and select(); rate()
 * then replaces the stars with a message and a second button, which leads to the store page or to
 * a feedback mail. stars_ carries the choice through, 0 meaning none, and the second button and
 * the close button both end in finish().
 */
#include "shell/rate_popup.h"

#include <cmath>

#include "platform/runtime.h"
#include "platform/services/url_services.h"
#include "player/rate_module.h"
#include "ui/text_wrap.h"

namespace hv {

namespace {

constexpr float kStarY = -10;
constexpr float kStarRise = 22;  // every other star stands this much higher
constexpr float kButtonY = 190;
constexpr float kMessageSize = 40;

}  // namespace

std::shared_ptr<RatePopup> RatePopup::create(const RatePopupContext& context, Group& parent,
                                             std::function<void()> onComplete) {
  auto popup = make<RatePopup>(&parent, context, std::move(onComplete));
  popup->name = "RatePopup";
  popup->build();
  popup->buildBody();
  // Until it shows, the popup already keeps touches from what lies behind it.
  popup->overlay().alpha = 0;
  popup->window().alpha = 0;
  // Nobody can see the close button during the delay, so it must not take a press.
  popup->closeButton().setEnabled(false);
  popup->after(kShowDelayMs, [raw = popup.get()] { raw->open(); });
  return popup;
}

RatePopup::RatePopup(const RatePopupContext& context, std::function<void()> onComplete)
    : PopupWindow(context.ui, {}), context_(context), onComplete_(std::move(onComplete)) {}

// Splits the row, centred on 0, into kStars cells and gives the star's number, or 0 beyond the
// ends. With five stars 100 apart the row starts at -250: x 30 gives floor(2.8) + 1 = 3. At -260,
// floor makes -0.1 into -1 and the result 0, where a plain cast would have picked star 1.
int RatePopup::starAt(float x) {
  const float left = -kStarStep * kStars / 2;
  const int n = int(std::floor((x - left) / kStarStep)) + 1;
  return n >= 1 && n <= kStars ? n : 0;
}

void RatePopup::buildBody() {
  auto& display = ui().runtime.display();
  setTitle("RATE OUR GAME");

  starRow_ = display.group(&window());
  starRow_->name = "stars";
  for (int i = 0; i < kStars; ++i) {
    // Centres the row on 0, so each star stands in the middle of the cell starAt() gives it.
    const float x = (float(i) - (kStars - 1) / 2.0f) * kStarStep;
    const float y = kStarY - (i % 2 == 0 ? 0 : kStarRise);
    auto empty = display.image(starRow_.get(), "star_empty_play");
    empty->name = "star_empty_" + std::to_string(i + 1);
    empty->x = x;
    empty->y = y;
    empty->xScale = empty->yScale = 0.9f;
    auto full = display.image(starRow_.get(), "star_full_play");
    full->name = "star_full_" + std::to_string(i + 1);
    full->x = x;
    full->y = y;
    full->xScale = full->yScale = 0.9f;
    full->isVisible = false;
    full_[std::size_t(i)] = full;
  }
  // One invisible pad over the row takes the finger, so sliding across it picks stars in turn.
  auto pad = display.rect(starRow_.get(), 0, kStarY - kStarRise / 2, kStarStep * kStars, 200);
  pad->name = "starPad";
  // Fully transparent, the pad gets touches only because it is marked hit-testable.
  pad->alpha = 0;
  pad->isHitTestable = true;
  // The pad owns this listener, so a shared pointer to itself in here would keep it alive for
  // good.
  pad->setTouchListener([this, weakPad = std::weak_ptr<Rect>(pad)](const TouchEvent& e) {
    auto padObject = weakPad.lock();
    if (!padObject || isClosing() || !starRow_->isVisible) return true;
    // With the focus set, the pad keeps getting this touch when the finger slides off it.
    if (e.phase == TouchPhase::Began) ui().runtime.touches().setFocus(padObject, e.id);
    if (e.phase == TouchPhase::Began || e.phase == TouchPhase::Moved) {
      const Point local = starRow_->contentToLocal({e.x, e.y});
      // Past either end of the row the last choice stands, and a finger resting on one star does
      // not select it again.
      if (const int n = starAt(local.x); n != 0 && n != stars_) select(n);
    } else {
      ui().runtime.touches().clearFocus(e.id);
    }
    return true;
  });

  rateButton_ = addButton({.background = "green_button",
                           .label = ButtonLabel{.text = "Rate", .size = 50},
                           .onRelease = [this](Button&) { rate(); }},
                          0, kButtonY);
  rateButton_->name = "rate";
  // Off and grey until select() has a first choice to rate with.
  rateButton_->setEnabled(false);
  if (rateButton_->background) rateButton_->background->fillEffect = {.kind = FillEffect::Kind::Greyscale};

  closeButton().onRelease = [this](Button&) { finish(); };
}

void RatePopup::select(int n) {
  stars_ = n;
  for (int i = 0; i < kStars; ++i) {
    auto& star = full_[std::size_t(i)];
    const bool lit = i < n;
    // Only stars that were dark pop up: going from 2 to 4 animates the third and fourth, going
    // back to 1 just hides the rest. That is why isVisible is set after this test.
    if (lit && !star->isVisible) {
      star->xScale = star->yScale = 0.5f;
      tween(star,
            {.time = 250, .ease = ui().viewOptions().bounce(ease::outBack), .xScale = 0.9f, .yScale = 0.9f});
    }
    star->isVisible = lit;
  }
  if (!isClosing()) rateButton_->setEnabled(true);
  if (rateButton_->background) rateButton_->background->fillEffect = {};
}

void RatePopup::rate() {
  // The hidden star row marks the second step, so a rating is taken once.
  if (isClosing() || stars_ == 0 || !starRow_->isVisible) return;
  starRow_->isVisible = false;
  rateButton_->isVisible = false;
  rateButton_->setEnabled(false);
  // Recorded as soon as "Rate" is pressed, so it counts even if the player then closes the popup.
  if (context_.rate) context_.rate->userDidRate();
  logRating("local");

  // One or two stars and three stars differ only in the message, and both lead to the feedback
  // mail; from four on it is the store page.
  const bool happy = stars_ > 3;
  const char* message = stars_ < 3    ? "Oh no!\nSend us feedback to make the game better!"
                        : stars_ == 3 ? "Thanks!\nSend us feedback to make the game better!"
                                      : "Awesome!\nWould you like to rate Harvora on the app store?";
  // Each line of the message breaks again where it is wider than the paper.
  auto& metrics = ui().runtime.display().fontMetrics();
  const auto width = [&](std::string_view line) {
    return metrics.measure(kMessageFont, kMessageSize, line, 0).width;
  };
  std::string shown;
  std::string_view rest = message;
  while (!rest.empty()) {
    // On the last line find() gives npos: substr() then takes all that is left, and the empty rest
    // ends the loop.
    const auto end = rest.find('\n');
    if (!shown.empty()) shown += '\n';
    shown += wrapKeepingNumbers(rest.substr(0, end), 0.85f * windowWidth(), width);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  addText(shown, 0, -20, kMessageSize).name = "message";
  auto next = addButton({.background = "green_button",
                         .label = ButtonLabel{.text = happy ? "Rate Now!" : "Send Feedback", .size = 36},
                         .onRelease = [this, happy](Button&) { happy ? rateNow() : sendFeedback(); }},
                        0, kButtonY);
  next->name = happy ? "rateNow" : "sendFeedback";
}

void RatePopup::rateNow() {
  if (isClosing()) return;
  // Without urls nothing opens, but the popup still closes and the answer is logged.
  if (context_.urls) context_.urls->openUrl(context_.storePageUrl);
  finish();
  logRating("rate");
}

void RatePopup::sendFeedback() {
  if (isClosing()) return;
  if (context_.urls) context_.urls->composeMail(feedbackMail(context_.supportAddress, context_.support));
  finish();
  logRating("feedback");
}

void RatePopup::finish() {
  if (isClosing()) return;
  // Each way out passes here, so onComplete_ goes along whether the player rated or not.
  close(onComplete_);
}

// A full pass logs twice, "local" on "Rate" and then "rate" or "feedback"; closing after the first
// step leaves just "local".
void RatePopup::logRating(std::string_view type) {
  if (context_.logEvent) context_.logEvent("Rating", {{"type", type}, {"stars", stars_}});
}

}  // namespace hv
