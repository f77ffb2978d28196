#pragma once
// A plain message: a large title, the message centred and wrapped to nine tenths of the window,
// and "Okay!", which closes it as the close button does.
#include <memory>
#include <string>

#include "ui/popup_window.h"

namespace hv {

struct BasicPopupParams {
  std::string title;
  std::string message;
};

class BasicPopup : public PopupWindow {
 public:
  static std::shared_ptr<BasicPopup> create(const UiContext& ui, Group& parent, BasicPopupParams params);
  BasicPopup(const UiContext& ui, BasicPopupParams params);

  Text& message() { return *message_; }

 private:
  void buildBody();

  BasicPopupParams params_;
  Text* message_ = nullptr;
};

}  // namespace hv
