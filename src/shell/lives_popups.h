#pragma once
// "REFILL LIVES" (the life bar's) and "OUT OF LIVES" (the play popup's, when no life is left): one
// design. A large life with "+1" on it, the time to the next life, "Ask Friends!" and a button that
// refills the lives for 17 gems. Short of gems, "OH DARN!" opens: over "REFILL LIVES", which stays,
// or in place of "OUT OF LIVES", which closes.
#include <memory>
#include <string>

#include "platform/listener_list.h"
#include "platform/scoped.h"
#include "shell/store_popup_context.h"
#include "ui/popup_window.h"

namespace hv {

class CVActivityIndicator;

class LivesPopup : public PopupWindow {
 public:
  static constexpr int kRefillPrice = 17;

  // "in 07:05": minutes and seconds, two digits each.
  static std::string countdownText(std::int64_t seconds);

  Button& refillButton() { return *refill_; }
  Button& askButton() { return *ask_; }

 protected:
  enum class Kind { refill, outOfLives };
  LivesPopup(const StorePopupContext& context, Kind kind);
  void buildBody();

 private:
  void refresh();
  void refill();
  void askFriends();
  void openRequestGift();
  void end();
  StorePopupContext context_;
  Kind kind_;
  Text* lifeCount_ = nullptr;
  Text* plusOne_ = nullptr;
  Text* countdown_ = nullptr;
  std::shared_ptr<Button> refill_;
  std::shared_ptr<Button> ask_;
  std::shared_ptr<CVActivityIndicator> spinner_;
  ScopedListener frame_;
};

class PurchaseLivesPopup : public LivesPopup {
 public:
  static std::shared_ptr<PurchaseLivesPopup> create(const StorePopupContext& context, Group& parent);
  explicit PurchaseLivesPopup(const StorePopupContext& context) : LivesPopup(context, Kind::refill) {}
};

class OutOfLivesPopup : public LivesPopup {
 public:
  static std::shared_ptr<OutOfLivesPopup> create(const StorePopupContext& context, Group& parent);
  explicit OutOfLivesPopup(const StorePopupContext& context) : LivesPopup(context, Kind::outOfLives) {}
};

}  // namespace hv
