/*
 * Shows queued alerts one at a time as a layer on the stage. show() adds to the queue and builds
 * the layer if nothing was waiting; a button's touch leads to choose(), which drops the layer,
 * builds the next alert's and then reports the choice. The front of the queue is the alert on
 * screen.
 */
#include "platform/services/display_alerts.h"

#include <algorithm>

#include "platform/display/display.h"
#include "platform/runtime.h"

namespace hv {
namespace {
constexpr float kPanelWidth = 560;
constexpr float kPadding = 36;
constexpr float kButtonHeight = 76;
constexpr float kButtonGap = 20;
constexpr Color kPanel{0.97f, 0.96f, 0.93f, 1};
constexpr Color kInk{0.16f, 0.14f, 0.12f, 1};
constexpr Color kButton{0.22f, 0.47f, 0.80f, 1};
constexpr Color kButtonPressed{0.15f, 0.33f, 0.58f, 1};
}  // namespace

DisplayAlerts::DisplayAlerts(Runtime& runtime, Style style) : runtime_(runtime), style_(std::move(style)) {
  // Whatever is put on the stage later, the alert stays in front of it.
  frameListener_ = runtime_.addFrameListener([this] {
    Stage& stage = runtime_.stage();
    if (layer_ && stage.numChildren() > 0 && stage.child(stage.numChildren() - 1) != layer_.get())
      layer_->toFront();
  });
}

// The listeners hold `this`, so they must go with the object. Alerts still unanswered are dropped
// without a call to onChoice.
DisplayAlerts::~DisplayAlerts() {
  frameListener_.cancel();
  if (layer_) layer_->removeSelf();
}

void DisplayAlerts::show(Alert alert) {
  if (alert.buttons.empty()) alert.buttons = {"OK"};
  queue_.push_back(std::move(alert));
  // A size of 1 means nothing was on screen; otherwise choose() presents this alert in its turn.
  if (queue_.size() == 1) present();
}

void DisplayAlerts::present() {
  const Alert& alert = queue_.front();
  Display& display = runtime_.display();
  const float w = display.contentWidth();
  const float h = display.contentHeight();
  // Leaves 20 units free at each side of a narrow screen: a width of 480 gives a panel of 440 and
  // 368 for the text.
  const float panelWidth = std::min(kPanelWidth, w - 40);
  const float textWidth = panelWidth - 2 * kPadding;

  layer_ = display.group(&runtime_.stage());
  layer_->name = "alert";
  auto dim = display.rect(layer_.get(), w / 2, h / 2, w, h);
  dim->fill = {0, 0, 0, 1};
  dim->alpha = 0.55f;
  dim->isHitTestable = true;
  dim->setTouchListener([](const TouchEvent&) { return true; });  // nothing below is touched

  // The height of 100 only holds the place: the real one is known once both texts are wrapped.
  auto panel = display.roundedRect(layer_.get(), w / 2, h / 2, panelWidth, 100, 24);
  panel->fill = kPanel;
  panel->setTouchListener([](const TouchEvent&) { return true; });
  auto title = display.text(
      layer_.get(), {.text = alert.title, .font = style_.titleFont, .fontSize = 36, .width = textWidth});
  title->name = "alert_title";
  title->color = kInk;
  auto message = display.text(
      layer_.get(), {.text = alert.message, .font = style_.messageFont, .fontSize = 26, .width = textWidth});
  message->name = "alert_message";
  message->color = kInk;

  const float panelHeight =
      kPadding + title->height() + kPadding / 2 + message->height() + kPadding + kButtonHeight + kPadding;
  panel->setSize(panelWidth, panelHeight);
  float y = h / 2 - panelHeight / 2 + kPadding;
  title->y = y + title->height() / 2;
  title->x = w / 2;
  y += title->height() + kPadding / 2;
  message->y = y + message->height() / 2;
  message->x = w / 2;
  y += message->height() + kPadding + kButtonHeight / 2;

  const int count = int(alert.buttons.size());
  // With a text width of 488 and two buttons, each is (488 - 20) / 2 = 234 wide, their centres 127
  // left and right of the middle.
  const float buttonWidth = (textWidth - kButtonGap * float(count - 1)) / float(count);
  for (int i = 0; i < count; ++i) {
    const float x = w / 2 - textWidth / 2 + buttonWidth / 2 + float(i) * (buttonWidth + kButtonGap);
    auto button = display.roundedRect(layer_.get(), x, y, buttonWidth, kButtonHeight, 16);
    button->name = "alert_button_" + std::to_string(i);
    button->fill = kButton;
    auto label = display.text(
        layer_.get(), {.text = alert.buttons[std::size_t(i)], .font = style_.titleFont, .fontSize = 30});
    label->x = x;
    label->y = y;
    // A strong pointer held by the button's own listener would keep the button alive for good.
    std::weak_ptr<DisplayObject> weak = button;
    button->setTouchListener([this, i, weak](const TouchEvent& event) {
      // Holding `self` keeps the button alive while choose() removes its layer.
      auto self = std::static_pointer_cast<RoundedRect>(weak.lock());
      if (!self) return true;
      if (event.phase == TouchPhase::Began || event.phase == TouchPhase::Moved) {
        self->fill = self->hitsOwnBox({event.x, event.y}) ? kButtonPressed : kButton;
      } else if (event.phase == TouchPhase::Cancelled) {
        self->fill = kButton;
      } else if (event.phase == TouchPhase::Ended && self->hitsOwnBox({event.x, event.y})) {
        choose(i);
      }
      return true;
    });
  }
}

void DisplayAlerts::choose(int button) {
  if (queue_.empty()) return;
  Alert answered = std::move(queue_.front());
  queue_.pop_front();
  layer_->removeSelf();
  layer_.reset();
  // The next alert goes up before the callback runs, so a show() made inside it waits behind that
  // alert, or is presented at once when none is left.
  if (!queue_.empty()) present();
  if (answered.onChoice) answered.onChoice(button);
}

}  // namespace hv
