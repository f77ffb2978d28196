/*
 * Lays out rows of label, switch and dividing line, and keeps each switch in step with its
 * setting. A setting's name ties the parts together: it finds the value in the settings and, with
 * a suffix, the label and the button in the window's tree. A press goes through toggle(), which
 * ends in the switched() hook for derived popups.
 */
#include "shell/setting_switches_popup.h"

#include "platform/runtime.h"
#include "player/settings.h"

namespace hv {

SettingSwitchesPopup::SettingSwitchesPopup(const MenuPopupContext& context, PopupStyle style)
    : PopupWindow(context.ui, std::move(style)), context_(context) {}

SettingSwitchesPopup::SwitchRow SettingSwitchesPopup::addSwitchRow(const std::string& label,
                                                                   const std::string& setting, float switchX,
                                                                   float y) {
  Text& text = addText(label, -270, y, 50);
  text.anchorX = 0;
  text.name = setting + "_label";
  // A name the settings do not know gives null: the switch is drawn off, and toggle() ignores it.
  const bool* on = context_.settings.find(setting);
  auto button = addButton({.background = on && *on ? "toggle_on" : "toggle_off",
                           .onRelease = [this, setting](Button& b) { toggle(setting, b); }},
                          switchX, y);
  button->name = setting + "_switch";
  auto divider = ui().runtime.display().image(&window(), "settings_divider");
  // Half a step is 59, so the row at -265 has its line at -206.
  divider->y = y + kRowStep / 2;
  return {text, *button};
}

Button* SettingSwitchesPopup::switchOf(const std::string& setting) {
  return dynamic_cast<Button*>(window().findByName(setting + "_switch"));
}

// Reads the picture and not the setting, so it tells what the player sees. A missing switch counts
// as off.
bool SettingSwitchesPopup::switchShowsOn(const std::string& setting) {
  Button* b = switchOf(setting);
  return b && b->background && b->background->source().name == "toggle_on";
}

void SettingSwitchesPopup::toggle(const std::string& setting, Button& button) {
  const bool* field = context_.settings.find(setting);
  if (!field || isClosing()) return;
  // The new value is taken before the change, and switched() comes last so that an override finds
  // the setting and the picture already changed.
  const bool on = !*field;
  context_.settings.changeValue(setting, on);
  if (button.background)
    button.background->setSource(ui().runtime.resources().frame(on ? "toggle_on" : "toggle_off"));
  if (ui().playSound) ui().playSound("btn_press", 1.0f);
  switched(setting, on);
}

}  // namespace hv
