/*
 * Shows one message in a small window. create() runs the whole sequence: construct, build the
 * frame, fill the body, open. The constructor alone only stores the parameters, so message() may
 * be called only once buildBody() has set the pointer it dereferences.
 */
#include "shell/basic_popup.h"

#include "platform/runtime.h"
#include "ui/text_wrap.h"

namespace hv {

std::shared_ptr<BasicPopup> BasicPopup::create(const UiContext& ui, Group& parent, BasicPopupParams params) {
  auto popup = make<BasicPopup>(&parent, ui, std::move(params));
  popup->name = "BasicPopup";
  popup->build();
  popup->buildBody();
  popup->open();
  return popup;
}

BasicPopup::BasicPopup(const UiContext& ui, BasicPopupParams params)
    : PopupWindow(ui, {.window = "small_window", .ribbon = "long_title"}), params_(std::move(params)) {}

void BasicPopup::buildBody() {
  setTitle(params_.title, 64);
  Text& message = addText("", 0, 10, 44);
  message.name = "message";
  auto& metrics = ui().runtime.display().fontMetrics();
  const float size = message.fontSize();
  const std::string font = message.font();
  // Lines are measured with the font and size the text object itself reports, which is why it is
  // added empty and filled afterwards.
  message.setText(wrapKeepingNumbers(params_.message, 0.9f * windowWidth(), [&](std::string_view line) {
    return metrics.measure(font, size, line, 0).width;
  }));
  message_ = &message;
  addButton({.background = "green_button",
             .label = ButtonLabel{.text = "Okay!", .size = 50},
             .onRelease = [this](Button&) { close(); }},
            0, 215)
      ->name = "okay";
}

}  // namespace hv
