#pragma once
// A popup whose window hangs on two ropes over what stands under it: the friends' ranking strip,
// which rises onto the screen's bottom edge with the window hanging from it, or the "Connect" sign
// (the wooden button with the Facebook gem at its left end and a spinner for while the login runs),
// which slides out from under the window. The play popup and the level-complete popup are such
// popups.
#include <functional>
#include <memory>
#include <vector>

#include "ui/popup_window.h"

namespace hv {

class CVActivityIndicator;
class ParticleSystem;

class HangingPopup : public PopupWindow {
 public:
  static constexpr double kRopesMs = 500, kStripMs = 500;
  static constexpr double kConnectSlideMs = 800, kConnectBackMs = 500;

  // The strip, already inserted in this popup and centred: it waits below the screen, the ropes
  // drop to the screen's bottom edge, then the strip slides up until its bottom edge meets the
  // screen's and the ropes shorten with it.
  void hangOnStrip(const std::shared_ptr<DisplayObject>& strip);
  // The Connect sign slides down under the window with the ropes. Pressing it runs `login` with
  // what follows its success and its failure: a failure leaves the offer ready to be pressed
  // again; after a success the sign goes back up behind the window and `connected` runs.
  using Login = std::function<void(std::function<void()> success, std::function<void()> failure)>;
  void offerToConnect(Login login, std::function<void()> connected);
  Button* connectButton() const { return connect_.get(); }
  // Everything lets go of the window over `ms`: the strip slides off the bottom of the screen, the
  // sign goes back up behind the window and the ropes rise.
  void letGo(double ms);

 protected:
  // `particles` spin the sign's activity indicator; none: no indicator.
  HangingPopup(const UiContext& ui, PopupStyle style, ParticleSystem* particles);
  // The two ropes, hidden behind the window at +-x from its middle, hanging from its lower edge.
  // Call once the window is built.
  void makeRopes(float x);
  // Stops the ropes', the sign's and the strip's tweens, and turns the sign off.
  void stopHanging();
  const std::vector<std::shared_ptr<DisplayObject>>& ropes() const { return ropes_; }

 private:
  ParticleSystem* particles_;
  std::vector<std::shared_ptr<DisplayObject>> ropes_;
  std::shared_ptr<DisplayObject> strip_;
  std::shared_ptr<Button> connect_;
  std::shared_ptr<CVActivityIndicator> indicator_;
};

}  // namespace hv
