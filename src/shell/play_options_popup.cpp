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
    : SettingSwitchesPopup(context, {.window = "long_window", .ribbon = "short_title"}) {}

void PlayOptionsPopup::buildBody() {
  setTitle("WAYS TO PLAY");
  float y = kFirstRowY;
  // The rows stand where the settings popup's stand, so the two pages line up.
  for (const Row& row : kRows) {
    const auto [label, button] = addSwitchRow(row.label, row.setting, kSwitchX, y);
    // A long label takes a smaller type rather than run under its switch.
    const float room = button.contentBounds().xMin - kLabelGap - label.contentBounds().xMin;
    for (int i = 0; i < 4 && label.width() > room; ++i)
      label.setFontSize(label.fontSize() * room / label.width());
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

}  // namespace hv
