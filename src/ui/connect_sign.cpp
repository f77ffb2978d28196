/*
 * Builds the login sign as a button at the very back of the window's children, with the gem and an
 * optional spinner inside the button; placing and moving it is left to the caller.
 */
#include "ui/connect_sign.h"

#include "platform/display/group.h"
#include "platform/runtime.h"
#include "ui/activity_indicator.h"

namespace hv {

ConnectSign makeConnectSign(const UiContext& ui, Group& window, ParticleSystem* particles,
                            std::function<void(Button&)> onRelease) {
  Display& display = ui.runtime.display();
  ConnectSign sign;
  sign.button = newButton(ui, nullptr,
                          {.background = "facebook_wood",
                           .label = ButtonLabel{.text = "Connect", .size = 40},
                           .onRelease = std::move(onRelease)});
  sign.button->name = "connect";
  window.insert(0, sign.button);
  auto gem = display.image(sign.button.get(), "gem_facebook");
  gem->name = "gem_facebook";
  // Counted from the button's middle: a background 300 wide puts the gem at -110, 40 units in from
  // the left end.
  gem->x = -sign.button->background->width() / 2 + 40;
  gem->y = -10;
  if (particles)
    sign.indicator = CVActivityIndicator::create(*particles, display.resources(), sign.button.get());
  return sign;
}

}  // namespace hv
