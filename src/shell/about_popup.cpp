/*
 * Builds a popup with a logo, a feedback button and a website button, and hands their addresses to
 * the context's openAddress function. The feedback address is put together at the tap:
 * feedbackBody() writes the text and mailAddress() encodes it into a mailto address. Both buttons
 * go through openFor(), which blocks repeated taps for a while. The close button leads on to a new
 * settings popup made from the same context.
 */
#include "shell/about_popup.h"

#include <fmt/format.h>

#include "platform/runtime.h"
#include "shell/settings_popup.h"

namespace hv {

// The constructor only passes on the window's art and keeps the context. The content is added once
// the object is owned by a shared pointer, and open() comes last, when the buttons and their
// handlers are in place.
std::shared_ptr<AboutPopup> AboutPopup::create(const MenuPopupContext& context, Group& parent) {
  auto popup = make<AboutPopup>(&parent, context);
  popup->name = "AboutPopup";
  popup->build();
  popup->buildBody();
  popup->open();
  return popup;
}

AboutPopup::AboutPopup(const MenuPopupContext& context)
    : PopupWindow(context.ui, {.window = "long_window", .ribbon = "short_title"}), context_(context) {}

std::string AboutPopup::feedbackBody(const MenuPopupContext& context) {
  // These ten line breaks and the one that starts the next line leave ten empty lines to write in.
  std::string body = "Feedback:";
  for (int i = 0; i < 10; ++i) body += "\n";
  body += "\n-------INFO FOR SUPPORT-------";
  body += "\nAccount ID: " + context.accountId;
  body += "\nVersion: " + context.device.appVersion;
  body += "\nDevice: " + context.device.architecture;
  body += "\nOS Version: " + context.device.platformVersion;
  body += "\nDevice ID: " + context.device.deviceId;
  return body;
}

std::string AboutPopup::mailAddress(const std::string& to, const std::string& subject,
                                    const std::string& body) {
  // Works byte by byte: a space becomes %20, a line break %0A, and a UTF-8 letter of two bytes two
  // escapes, such as %C3%A9. The loop variable is unsigned because bytes from 0x80 up could
  // otherwise be negative and would not format as two hex digits.
  auto encode = [](const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
      const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                         c == '-' || c == '_' || c == '.' || c == '~';
      out += plain ? std::string(1, char(c)) : fmt::format("%{:02X}", c);
    }
    return out;
  };
  return "mailto:" + encode(to) + "?subject=" + encode(subject) + "&body=" + encode(body);
}

void AboutPopup::buildBody() {
  setTitle("ABOUT US");
  auto logo = ui().runtime.display().image(&window(), "corvane_logo");
  logo->name = "corvane_logo";
  logo->y = -150;
  const bool canOpen = bool(context_.openAddress);
  auto feedback = addButton({.background = "green_button",
                             .label = ButtonLabel{.text = "Feedback", .size = 46},
                             .onRelease =
                                 [this](Button& b) {
                                   openFor(b, mailAddress(context_.addresses.supportMail, "Harvora Feedback",
                                                          feedbackBody(context_)));
                                 }},
                            0, 120);
  feedback->name = "feedback";
  auto website = addButton({.background = "more_lives_btn",
                            .label = ButtonLabel{.text = "Website", .size = 46},
                            .onRelease = [this](Button& b) { openFor(b, context_.addresses.website); }},
                           0, 290);
  website->name = "website";
  // Without a way to open addresses, or without the address, a button stands greyed.
  const std::pair<Button*, bool> buttons[] = {{feedback.get(), !context_.addresses.supportMail.empty()},
                                              {website.get(), !context_.addresses.website.empty()}};
  for (auto [b, hasAddress] : buttons) {
    if (canOpen && hasAddress) continue;
    b->setEnabled(false);
    for (const auto& child : b->children()) child->fillEffect = {.kind = FillEffect::Kind::Greyscale};
  }
  closeButton().onRelease = [this](Button&) {
    if (isClosing()) return;
    // The callback gets its own copy of the context, so creating the settings popup does not
    // depend on this one's members.
    auto context = context_;
    leadOn([context](Group& parent) { SettingsPopup::create(context, parent); });
  };
}

void AboutPopup::openFor(Button& button, const std::string& address) {
  if (isClosing() || !context_.openAddress) return;
  // Disabled before the address is opened, so a second tap cannot open it twice.
  button.setEnabled(false);
  context_.openAddress(address);
  // The timer holds the button weakly: it does not keep it alive, and does nothing if the button
  // is gone when it fires. The cast back is sound because the pointer came from a Button.
  std::weak_ptr<DisplayObject> weak = button.weak_from_this();
  after(kReopenMs, [this, weak] {
    auto b = std::static_pointer_cast<Button>(weak.lock());
    if (b && !isClosing()) b->setEnabled(true);
  });
}

}  // namespace hv
