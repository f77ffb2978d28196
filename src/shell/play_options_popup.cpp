#include "shell/play_options_popup.h"

#include "platform/runtime.h"
#include "player/settings.h"
#include "shell/settings_popup.h"

namespace hv {

std::shared_ptr<PlayOptionsPopup> PlayOptionsPopup::create(const MenuPopupContext& context, Group& parent) {
  auto popup = make<PlayOptionsPopup>(&parent, context);
  popup->name = "PlayOptionsPopup";
  popup->build();
  popup->buildBody();
  popup->open();
  return popup;
}

PlayOptionsPopup::PlayOptionsPopup(const MenuPopupContext& context)
    : PopupWindow(context.ui, {.window = "long_window", .ribbon = "short_title"}), context_(context) {}

void PlayOptionsPopup::buildBody() {
  auto& display = ui().runtime.display();
  setTitle("WAYS TO PLAY");
  float y = kFirstRowY;
  for (const Row& row : kRows) {
    Text& label = addText(row.label, -270, y, 50);
    label.anchorX = 0;
    label.name = std::string(row.setting) + "_label";
    const std::string setting = row.setting;
    auto button = addButton({.background = *context_.settings.find(setting) ? "toggle_on" : "toggle_off",
                             .onRelease = [this, setting](Button& b) { toggle(setting, b); }},
                            kSwitchX, y);
    button->name = setting + "_switch";
    // A long label takes a smaller type rather than run under its switch.
    const float room = button->contentBounds().xMin - kLabelGap - label.contentBounds().xMin;
    for (int i = 0; i < 4 && label.width() > room; ++i)
      label.setFontSize(label.fontSize() * room / label.width());
    auto divider = display.image(&window(), "settings_divider");
    divider->y = y + kRowStep / 2;
    y += kRowStep;
  }
  // When the switches take effect.
  const char* note[] = {"Changes show in the next popup", "and the next level."};
  for (int i = 0; i < 2; ++i)
    addText(note[i], 0, y + 10 + float(i) * 44, 36).name = "note" + std::to_string(i + 1);
  addButton({.background = "more_lives_btn",
             .label = ButtonLabel{.text = "Back", .size = 44},
             .onRelease = [this](Button&) { back(); }},
            0, y + 190)
      ->name = "back";
  closeButton().onRelease = [this](Button&) { back(); };
}

void PlayOptionsPopup::back() {
  if (isClosing()) return;
  auto context = context_;
  leadOn([context](Group& parent) { SettingsPopup::create(context, parent); });
}

Button* PlayOptionsPopup::switchOf(const std::string& setting) {
  return dynamic_cast<Button*>(window().findByName(setting + "_switch"));
}

bool PlayOptionsPopup::switchShowsOn(const std::string& setting) {
  Button* b = switchOf(setting);
  return b && b->background && b->background->source().name == "toggle_on";
}

void PlayOptionsPopup::toggle(const std::string& setting, Button& button) {
  const bool* field = context_.settings.find(setting);
  if (!field || isClosing()) return;
  const bool on = !*field;
  context_.settings.changeValue(setting, on);
  if (button.background)
    button.background->setSource(ui().runtime.resources().frame(on ? "toggle_on" : "toggle_off"));
  if (ui().playSound) ui().playSound("btn_press", 1.0f);
}

}  // namespace hv
