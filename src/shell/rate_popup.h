#pragma once
// "RATE OUR GAME": one to five stars, then a happy player is led to the store page and an
// unhappy one to a feedback mail. Rating counts for this version at once; closing without a
// rating lets the prompt come back after the rate module's wait.
//
//   RatePopup::create(context, layer, [] { ...the map goes on... });
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "shell/feedback_mail.h"
#include "ui/popup_window.h"

namespace hv {

class RateModule;
class UrlServices;

struct RatePopupContext {
  UiContext ui;
  RateModule* rate = nullptr;
  UrlServices* urls = nullptr;  // none: nothing opens
  std::string storePageUrl;     // settings; empty: the store page cannot open
  std::string supportAddress;
  SupportInfo support;
  // Analytics ("Rating" with type and stars); empty sends nothing.
  std::function<void(std::string_view event, const nlohmann::json& fields)> logEvent;
};

class RatePopup : public PopupWindow {
 public:
  static constexpr double kShowDelayMs = 500;
  static constexpr int kStars = 5;
  static constexpr float kStarStep = 145;

  // Built at once, shown after kShowDelayMs; `onComplete` runs when it has closed, however.
  static std::shared_ptr<RatePopup> create(const RatePopupContext& context, Group& parent,
                                           std::function<void()> onComplete = {});
  RatePopup(const RatePopupContext& context, std::function<void()> onComplete);

  int stars() const { return stars_; }
  // The star under a point of window space (1..5), or 0.
  static int starAt(float x);

 private:
  void buildBody();
  void select(int n);
  void rate();
  void rateNow();
  void sendFeedback();
  void finish();
  void logRating(std::string_view type);

  RatePopupContext context_;
  std::function<void()> onComplete_;
  std::array<std::shared_ptr<Image>, kStars> full_{};
  std::shared_ptr<Group> starRow_;
  std::shared_ptr<Button> rateButton_;
  int stars_ = 0;
};

}  // namespace hv
