#pragma once
// The about popup, opened from the settings popup: the maker's logo, feedback by mail and the
// maker's web site. Closing it brings a new settings popup back in its place.
#include <memory>
#include <string>

#include "shell/menu_popup_context.h"
#include "ui/popup_window.h"

namespace hv {

class AboutPopup : public PopupWindow {
 public:
  // A button stays disabled this long after it opened the mail composer or the browser.
  static constexpr double kReopenMs = 1000;

  static std::shared_ptr<AboutPopup> create(const MenuPopupContext& context, Group& parent);
  AboutPopup(const MenuPopupContext& context);

  // The body of the feedback mail: room for the player's words, then the facts support needs.
  static std::string feedbackBody(const MenuPopupContext& context);
  // A "mailto:" address with the subject and body percent-encoded.
  static std::string mailAddress(const std::string& to, const std::string& subject, const std::string& body);

 private:
  void buildBody();
  void openFor(Button& button, const std::string& address);

  MenuPopupContext context_;
};

}  // namespace hv
