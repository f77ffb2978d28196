#pragma once
// The popup that celebrates a newly opened area of the map: confetti falling from the top of the
// screen (above the dimming, behind the window), the area's name and emblem, "Congratulations!"
// and "Brag to Friends!", which posts on the player's wall and closes.
#include <memory>
#include <string>

#include "platform/particles/particle_emitter.h"
#include "shell/menu_popup_context.h"
#include "ui/popup_window.h"

namespace hv {

struct NewAreaParams {
  std::string title;  // the area's title ("Candy Cove")
};

class NewAreaPopup : public PopupWindow {
 public:
  static constexpr const char* kConfetti = "confetti.json";

  static std::shared_ptr<NewAreaPopup> create(const MenuPopupContext& context, Group& parent,
                                              NewAreaParams params);
  NewAreaPopup(const MenuPopupContext& context, NewAreaParams params);

  static BragPost bragPost(const std::string& areaTitle, const std::string& facebookPage);

  // The window shrinks after 100 ms over 250 ms, the dimming fades over 750 ms and the confetti
  // over 300 ms; then the popup removes itself.
  void closeWithConfetti();
  ParticleEmitter* confetti() { return confetti_.get(); }
  Button& bragButton() { return *brag_; }

 private:
  void buildBody();
  void brag();

  MenuPopupContext context_;
  NewAreaParams params_;
  std::shared_ptr<ParticleEmitter> confetti_;
  std::shared_ptr<Button> brag_;
};

}  // namespace hv
