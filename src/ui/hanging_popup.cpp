/*
 * Moves what hangs under a popup's window: two ropes with either a strip or the Connect sign at
 * their ends. The ropes must be made first, since the other methods only stretch and shorten those
 * in the list. Ropes and sign are children of the window and use its units, while the strip moves
 * in the screen's. The login's answers and the tween endings look again at whether the popup is
 * closing or the sign is gone, because both can change while they wait.
 */
#include "ui/hanging_popup.h"

#include <algorithm>

#include "platform/runtime.h"
#include "ui/activity_indicator.h"

namespace hv {
namespace {
// The Connect sign rests this far below the window's lower edge, and waits this far above it.
constexpr float kConnectBelow = 110, kConnectHidden = -80;
}  // namespace

HangingPopup::HangingPopup(const UiContext& ui, PopupStyle style, ParticleSystem* particles)
    : PopupWindow(ui, style), particles_(particles) {}

void HangingPopup::makeRopes(float x) {
  Display& display = ui().runtime.display();
  for (float side : {-1.f, 1.f}) {
    auto rope = display.image(nullptr, "rope");
    rope->name = "rope";
    // Held by its top, so a growing yScale lengthens the rope downwards only.
    rope->anchorY = 0;
    rope->x = side * x;
    rope->y = windowHeight() / 2 - 40;
    rope->isVisible = false;
    window().insert(0, rope);
    ropes_.push_back(rope);
  }
}

void HangingPopup::hangOnStrip(const std::shared_ptr<DisplayObject>& strip) {
  if (!strip || isClosing()) return;
  Display& display = ui().runtime.display();
  strip_ = strip;
  const Bounds b = strip->contentBounds();
  const float half = std::max(0.f, (b.yMax - b.yMin) / 2);
  // The strip is placed by its middle, so this puts its top edge on the screen's bottom. A strip
  // 200 high on a screen of 1000 starts at 1100 and comes to rest at 900.
  strip->y = display.contentHeight() + half;
  // Turns a screen distance into the window's own units: with the window at 520 on a screen of
  // 1000 and a scale of 0.8, 480 becomes 600.
  const float screenBottom = (display.contentHeight() - window().y) / kWindowScale;
  for (auto& rope : ropes_) {
    rope->isVisible = true;
    rope->yScale = 0.01f;
    // Ten units past the edge, so the ends are out of sight when the strip takes over. With the
    // bottom at 600, a rope at 200 and 400 high, the scale is 410 / 400 = 1.025.
    const float reach = std::max(0.01f, (screenBottom + 10 - rope->y) / rope->height());
    tween(rope, {.time = kRopesMs, .yScale = reach});
    // Ends at the strip's top edge once risen; the delay and time match the strip's, so rope and
    // strip move together.
    const float rest = std::max(0.01f, (screenBottom - 2 * half / kWindowScale - rope->y) / rope->height());
    tween(rope, {.time = kStripMs, .delay = kRopesMs, .yScale = rest});
  }
  tween(strip, {.time = kStripMs, .delay = kRopesMs, .y = display.contentHeight() - half});
}

void HangingPopup::offerToConnect(Login login, std::function<void()> connected) {
  if (isClosing() || connect_) return;
  Display& display = ui().runtime.display();
  auto press = [this, login, connected](Button&) {
    if (!connect_ || isClosing()) return;
    // Off before the login starts, so a second press cannot start another one.
    connect_->setEnabled(false);
    if (connect_->label) connect_->label->setText("");
    if (indicator_) indicator_->start();
    if (!login) return;
    login(guard([this, connected] {
            if (indicator_) indicator_->stop();
            if (!connect_) return;
            for (auto& rope : ropes_) tween(rope, {.time = kConnectBackMs, .yScale = 0.01f});
            tween(connect_, {.time = kConnectBackMs,
                             .y = windowHeight() / 2 + kConnectHidden,
                             .onComplete = [this, connected] {
                               // The sign is removed only when it is back behind the window.
                               // Dropping the pointer lets a new offer be made, and connected runs
                               // last so that it finds the ropes free for a strip.
                               if (connect_) connect_->removeSelf();
                               connect_.reset();
                               indicator_.reset();
                               if (connected && !isClosing()) connected();
                             }});
          }),
          guard([this] {
            if (indicator_) indicator_->stop();
            if (!connect_ || isClosing()) return;
            // Undoes what the press changed, so the next press starts from the same state.
            connect_->setEnabled(true);
            if (connect_->label) connect_->label->setText("Connect");
          }));
  };
  connect_ = newButton(ui(), nullptr,
                       {.background = "facebook_wood",
                        .label = ButtonLabel{.text = "Connect", .size = 40},
                        .onRelease = std::move(press)});
  connect_->name = "connect";
  window().insert(0, connect_);
  auto gem = display.image(connect_.get(), "gem_facebook");
  gem->name = "gem_facebook";
  gem->x = -connect_->background->width() / 2 + 40;
  gem->y = -10;
  if (particles_) indicator_ = CVActivityIndicator::create(*particles_, display.resources(), connect_.get());
  const float bottomEdge = windowHeight() / 2;
  connect_->y = bottomEdge + kConnectHidden;
  // Cannot be pressed while it slides; the end of the tween turns it on.
  connect_->setEnabled(false);
  tween(
      connect_,
      {.time = kConnectSlideMs, .ease = ease::outQuad, .y = bottomEdge + kConnectBelow, .onComplete = [this] {
         if (!isClosing() && connect_) connect_->setEnabled(true);
       }});
  // Rope tops are 40 above the window's edge, the sign's middle stops 110 below it and its top is
  // taken as 50 higher: 100 units, or a scale of 0.25 for a rope 400 high.
  for (auto& rope : ropes_) {
    rope->isVisible = true;
    rope->yScale = 0.01f;
    // Down to the sign's top edge.
    const float reach = (kConnectBelow + 40 - 50) / rope->height();
    tween(rope, {.time = kConnectSlideMs, .ease = ease::outQuad, .yScale = reach});
  }
}

// Cancels nothing itself. Stop the earlier tweens before calling this, as stopHanging afterwards
// would cancel these moves too.
void HangingPopup::letGo(double ms) {
  if (strip_) {
    const Bounds b = strip_->contentBounds();
    tween(strip_, {.time = ms, .y = ui().runtime.display().contentHeight() + (b.yMax - b.yMin)});
  }
  if (connect_) tween(connect_, {.time = ms, .y = windowHeight() / 2 + kConnectHidden});
  for (auto& rope : ropes_) tween(rope, {.time = ms, .yScale = 0.01f});
}

void HangingPopup::stopHanging() {
  auto& tweens = ui().runtime.tweens();
  if (connect_) {
    connect_->setEnabled(false);
    tweens.cancel(connect_.get());
  }
  if (strip_) tweens.cancel(strip_.get());
  for (auto& rope : ropes_) tweens.cancel(rope.get());
}

}  // namespace hv
