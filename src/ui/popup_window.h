#pragma once
// The frame every popup is built in: a dimming overlay that swallows every touch, a window group
// centred on the screen with its window image, title ribbon and close button, and the standard
// ways a popup ends (shrinking out, leading on to another popup, leaving the scene).
//
//   auto popup = make<MyPopup>(&parent, ui, PopupStyle{});   // a subclass adds its body and buttons
//   popup->open();                                           // fades the overlay in, grows the window
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/timers.h"
#include "platform/display/shapes.h"
#include "ui/buttons.h"

namespace hv {

struct PopupStyle {
  std::string window = "small_window";  // or "long_window"
  std::string ribbon = "short_title";   // or "long_title"
  float startScale = 0.5f;              // the window grows from this to kWindowScale
  float windowY = 0;                    // the window's centre, from the screen's centre
};

class PopupWindow : public Group {
 public:
  static constexpr float kWindowScale = 0.7f;
  static constexpr double kGrowMs = 1000;
  static constexpr double kCloseDelayMs = 500;  // the close button waits this, then grows in
  static constexpr double kCloseGrowMs = 500;
  static constexpr float kRibbonFace = 0.8f;
  static constexpr float kTitleMargin = 24;
  static constexpr float kPaperInset = 40;  // the window picture's frame around its paper
  static constexpr const char* kTitleFont = "GrilledCheeseBTNToasted";
  static constexpr const char* kMessageFont = "debussy";
  static constexpr const char* kNumberFont = "Stanberry";
  // Text on the window's cream paper: a warm orange for subtitles, dark brown for the rest.
  static constexpr Color kSubtitleColour{0.80f, 0.38f, 0.08f, 1};
  static constexpr Color kTextColour{0.42f, 0.25f, 0.12f, 1};
  static constexpr Color kScoreColour{0.42f, 0.25f, 0.12f, 1};

  PopupWindow(const UiContext& ui, PopupStyle style);
  ~PopupWindow() override;

  // Builds the frame; a subclass then adds its body into window(). Called once, after the popup
  // has been placed in its parent.
  void build();
  // Fades the overlay in and grows the window and the close button. With large text (the player's
  // view options) every text of the window first grows as far as it has the room.
  void open();

  // Window space is the window image's own: (0, 0) is its centre, its edges at +-w/2, +-h/2.
  Group& window() { return *window_; }
  Rect& overlay() { return *overlay_; }
  Button& closeButton() { return *close_; }
  float windowWidth() const { return windowWidth_; }
  float windowHeight() const { return windowHeight_; }
  float ribbonY() const { return -windowHeight_ / 2 + 145; }
  // The width a title may take: the ribbon's flat face (the middle 80 % of its picture) less a
  // margin at each end.
  float titleRoom() const { return ribbonWidth_ * kRibbonFace - 2 * kTitleMargin; }

  // The title on the ribbon, and text in the message or number font, in window space.
  Text& setTitle(const std::string& text, float size = 56);
  Text& addText(const std::string& text, float x, float y, float size, const std::string& font = kMessageFont,
                Color colour = kTextColour);
  // A button of this popup, disabled with the others when the popup ends.
  std::shared_ptr<Button> addButton(ButtonOptions options, float x, float y);
  void setAllButtonsEnabled(bool enabled);

  // What a closing popup does last, after removing itself.
  using Done = std::function<void()>;
  // The standard shrink-out: buttons off, the window shrinks after 100 ms over 250 ms while the
  // overlay fades over 750 ms; then the popup removes itself.
  void close(Done done = {});
  // Shrinks out with the given times (no delay), then removes itself.
  void shrinkOut(double windowMs, double overlayMs, ease::Curve overlayEase, Done done);
  // Leading on: shrinks out over 400 ms, then `next` is called with this popup's parent (to insert
  // the next popup) and this one removes itself.
  void leadOn(std::function<void(Group& parent)> next);
  // Leaving the scene: buttons off, the scene's clean-up, then the change of scene.
  void leaveScene(const std::function<void()>& cleanup, const std::function<void()>& change);

  bool isClosing() const { return closing_; }
  // The popup is ending: every button goes off and stays off.
  void beginClosing();

 protected:
  const UiContext& ui() const { return ui_; }
  // Timers and tweens of the popup: they are stopped when the popup goes.
  TimerHandle after(double ms, std::function<void()> action);
  TimerHandle every(double ms, std::function<void()> action, int iterations);
  TweenHandle tween(const std::shared_ptr<DisplayObject>& target, TweenOptions options);
  // A callback that does nothing once the popup is gone.
  std::function<void()> guard(std::function<void()> fn);

 private:
  void enlargeTexts(float scale);

  UiContext ui_;
  PopupStyle style_;
  std::shared_ptr<Rect> overlay_;
  std::shared_ptr<Group> window_;
  std::shared_ptr<Button> close_;
  DisplayObject* windowImage_ = nullptr;
  DisplayObject* ribbon_ = nullptr;
  std::vector<std::weak_ptr<Button>> buttons_;
  std::vector<ScopedTimer> timers_;
  std::vector<ScopedTween> tweens_;
  float windowWidth_ = 0, windowHeight_ = 0, ribbonWidth_ = 0;
  bool closing_ = false;
};

}  // namespace hv
