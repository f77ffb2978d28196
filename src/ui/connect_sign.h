#pragma once
// The "Connect" sign that hangs under a popup's window while the player is not logged in: the
// wooden button with the Facebook gem at its left end, and a spinner for while the login runs. It
// goes behind the window's other children, so it slides out from under the window.
#include <functional>
#include <memory>

#include "ui/buttons.h"

namespace hv {

class CVActivityIndicator;
class Group;
class ParticleSystem;

struct ConnectSign {
  std::shared_ptr<Button> button;
  std::shared_ptr<CVActivityIndicator> indicator;  // none without particles
};

ConnectSign makeConnectSign(const UiContext& ui, Group& window, ParticleSystem* particles,
                            std::function<void(Button&)> onRelease);

}  // namespace hv
