/*
 * Builds a popup's frame, opens it and takes it down again. build() has to run first, because
 * open() and the methods that add texts and buttons use the window group and close button it
 * creates. close(), shrinkOut(), leadOn() and leaveScene() all pass through beginClosing(), which
 * sets the closing flag and turns the buttons off. The shrinking ways then tween the window and
 * the overlay side by side, and the end of the overlay's fade removes the popup. Callbacks of
 * timers and tweens go through guard(), so they lapse with the popup.
 */
#include "ui/popup_window.h"

#include "platform/runtime.h"
#include "ui/large_text.h"

namespace hv {

PopupWindow::PopupWindow(const UiContext& ui, PopupStyle style) : ui_(ui), style_(std::move(style)) {}

PopupWindow::~PopupWindow() = default;

void PopupWindow::build() {
  auto& display = ui_.runtime.display();
  // Nothing behind a popup can be touched while it stands.
  setTouchListener([](const TouchEvent&) { return true; });
  // Made before the window group, so the window stands in front of it.
  overlay_ = display.rect(this, display.centerX(), display.centerY(), display.contentWidth(),
                          display.contentHeight());
  overlay_->fill = {0, 0, 0, 1};
  overlay_->isHitTestable = true;
  overlay_->name = "overlay";

  window_ = display.group(this);
  window_->name = "window";
  window_->x = display.centerX();
  window_->y = display.centerY() + style_.windowY;
  auto image = display.image(window_.get(), style_.window);
  windowImage_ = image.get();
  windowWidth_ = image->width();
  windowHeight_ = image->height();
  auto ribbon = display.image(window_.get(), style_.ribbon);
  ribbonWidth_ = ribbon->width();
  // ribbonY() works from windowHeight_, so the window image has to be measured first: a height of
  // 600 gives -300 + 145 = -155.
  ribbon->y = ribbonY();
  ribbon->name = "ribbon";
  ribbon_ = ribbon.get();

  close_ =
      newButton(ui_, window_.get(), {.background = "close_btn", .onRelease = [this](Button&) { close(); }});
  close_->name = "close";
  // The top right corner, 20 units in from both edges: a window of 500 by 600 puts the button at
  // (230, -280).
  close_->x = windowWidth_ / 2 - 20;
  close_->y = -windowHeight_ / 2 + 20;
  buttons_.push_back(close_);
}

void PopupWindow::open() {
  const ViewOptions view = ui_.viewOptions();
  if (view.largeText) enlargeTexts(view.textScale());
  // With reduced motion the window grows in a shorter time and without its wobble.
  const double growMs = view.reducedMotion ? kGrowMs * ViewOptions::kReducedOpenShare : kGrowMs;
  // Reduced motion shortens only the window's growth, from 1000 to 400 ms; the overlay still fades
  // over the full kGrowMs.
  overlay_->alpha = 0;
  tween(overlay_, {.time = kGrowMs, .ease = ease::outQuad, .alpha = 0.5f});
  window_->xScale = window_->yScale = style_.startScale;
  window_->alpha = 0;
  tween(window_, {.time = growMs,
                  .ease = view.bounce(ease::outJelly),
                  .xScale = kWindowScale,
                  .yScale = kWindowScale,
                  .alpha = 1.0f});
  close_->alpha = 0;
  close_->xScale = close_->yScale = 0.4f;
  // The button takes no touches until its own tween has ended, 500 ms of delay and 500 ms of
  // growth after opening.
  close_->setEnabled(false);
  tween(close_, {.time = kCloseGrowMs,
                 .delay = kCloseDelayMs,
                 .ease = view.bounce(ease::outJelly),
                 .xScale = 1.0f,
                 .yScale = 1.0f,
                 .alpha = 1.0f,
                 .onComplete = guard([this] {
                   // The popup may have begun closing before this tween ends; without the check
                   // the button would come back on in a closing window.
                   if (!closing_) close_->setEnabled(true);
                 })});
}

// Bounds are measured in content space, while the inset and the title's room are in window units,
// so both are multiplied by the window's scale: at 0.7 the inset of 40 becomes 28.
void PopupWindow::enlargeTexts(float scale) {
  const float s = window_->xScale;
  Bounds paper = windowImage_->contentBounds();
  paper.xMin += kPaperInset * s;
  paper.xMax -= kPaperInset * s;
  paper.yMin += kPaperInset * s;
  paper.yMax -= kPaperInset * s;
  Bounds title = ribbon_->contentBounds();
  // The title's box keeps the ribbon's height but is narrowed about its centre to titleRoom(); a
  // ribbon 500 wide leaves 500 * 0.8 - 48 = 352, or 176 to each side.
  const float centre = (title.xMin + title.xMax) / 2;
  title.xMin = centre - titleRoom() / 2 * s;
  title.xMax = centre + titleRoom() / 2 * s;
  hv::enlargeTexts(*window_, {.paper = paper, .title = title, .ignore = {windowImage_, ribbon_}}, scale);
}

Text& PopupWindow::setTitle(const std::string& text, float size) {
  auto& title = addText(text, 0, ribbonY() - 6, size, kTitleFont, {1, 1, 1, 1});
  title.name = "title";
  // A long title shrinks until it keeps clear of the ribbon's folds.
  const float room = titleRoom();
  // Each pass scales the font by room over width: at size 56, a title 440 wide in a room of 352
  // drops to 44.8. Width need not follow font size exactly, hence the further passes, capped at
  // four.
  for (int i = 0; i < 4 && title.width() > room; ++i)
    title.setFontSize(title.fontSize() * room / title.width());
  return title;
}

Text& PopupWindow::addText(const std::string& text, float x, float y, float size, const std::string& font,
                           Color colour) {
  auto t = ui_.runtime.display().embossedText(window_.get(), {.text = text, .font = font, .fontSize = size});
  t->x = x;
  t->y = y;
  t->color = colour;
  return *t;
}

std::shared_ptr<Button> PopupWindow::addButton(ButtonOptions options, float x, float y) {
  auto button = newButton(ui_, window_.get(), std::move(options));
  button->x = x;
  button->y = y;
  // The close button stays on top of the window.
  close_->toFront();
  buttons_.push_back(button);
  return button;
}

void PopupWindow::setAllButtonsEnabled(bool enabled) {
  // The list holds weak pointers, so it keeps no button alive and one that has gone is passed
  // over.
  for (auto& weak : buttons_) {
    if (auto button = weak.lock()) button->setEnabled(enabled);
  }
}

void PopupWindow::close(Done done) {
  // A second call returns at once, and its `done` is not called.
  if (closing_) return;
  beginClosing();
  tween(window_, {.time = 250,
                  .delay = 100,
                  .ease = ui_.viewOptions().bounceIn(ease::inElastic),
                  .xScale = 0.001f,
                  .yScale = 0.001f,
                  .alpha = 0.0f});
  // The removal hangs on the overlay because its fade ends last: the window is done after 100 +
  // 250 = 350 ms, the overlay after 750.
  tween(overlay_, {.time = 750, .ease = ease::outQuad, .alpha = 0.0f, .onComplete = guard([this, done] {
                                                                        removeSelf();
                                                                        if (done) done();
                                                                      })});
}

void PopupWindow::shrinkOut(double windowMs, double overlayMs, ease::Curve overlayEase, Done done) {
  beginClosing();
  tween(window_, {.time = windowMs,
                  .ease = ui_.viewOptions().bounceIn(ease::inElastic),
                  .xScale = 0.001f,
                  .yScale = 0.001f,
                  .alpha = 0.0f});
  // Removal follows the overlay's time alone, so an overlayMs shorter than windowMs cuts the
  // window's shrinking off.
  tween(overlay_, {.time = overlayMs, .ease = overlayEase, .alpha = 0.0f, .onComplete = guard([this, done] {
                                                                            // Keep this popup alive until its
                                                                            // last step is done.
                                                                            auto keep = shared_from_this();
                                                                            removeSelf();
                                                                            if (done) done();
                                                                          })});
}

void PopupWindow::leadOn(std::function<void(Group& parent)> next) {
  // The parent is noted now because the popup has left it by the time the callback runs. It is
  // held weakly: if it goes during the shrink, `next` is not called.
  std::weak_ptr<DisplayObject> parent =
      this->parent() ? this->parent()->weak_from_this() : std::weak_ptr<DisplayObject>{};
  shrinkOut(400, 400, ease::inOutQuad, [parent, next] {
    // The next popup goes where this one stood; this one has removed itself already.
    auto group = std::dynamic_pointer_cast<Group>(parent.lock());
    if (group && next) next(*group);
  });
}

// No tween runs and the popup does not remove itself here. The clean-up comes before the change of
// scene, and either function may be empty.
void PopupWindow::leaveScene(const std::function<void()>& cleanup, const std::function<void()>& change) {
  beginClosing();
  if (cleanup) cleanup();
  if (change) change();
}

void PopupWindow::beginClosing() {
  closing_ = true;
  setAllButtonsEnabled(false);
}

TimerHandle PopupWindow::every(double ms, std::function<void()> action, int iterations) {
  auto handle = ui_.runtime.timers().every(
      ms, [fn = guard(std::move(action))](int) { fn(); }, iterations);
  timers_.push_back(handle);
  return handle;
}

TimerHandle PopupWindow::after(double ms, std::function<void()> action) {
  auto handle = ui_.runtime.timers().after(ms, guard(std::move(action)));
  timers_.push_back(handle);
  return handle;
}

TweenHandle PopupWindow::tween(const std::shared_ptr<DisplayObject>& target, TweenOptions options) {
  // An empty callback stays empty; wrapped, it would look callable and throw when the tween ended.
  if (options.onComplete) options.onComplete = guard(std::move(options.onComplete));
  auto handle = ui_.runtime.tweens().to(target, std::move(options));
  tweens_.push_back(handle);
  return handle;
}

// Needs a popup already owned by a shared_ptr: called from the constructor, the weak pointer would
// be empty and `fn` would never run. The lock is held throughout the call, so `fn` may remove the
// popup and still use its members afterwards.
std::function<void()> PopupWindow::guard(std::function<void()> fn) {
  std::weak_ptr<DisplayObject> weak = weak_from_this();
  return [weak, fn = std::move(fn)] {
    if (auto alive = weak.lock()) fn();
  };
}

}  // namespace hv
