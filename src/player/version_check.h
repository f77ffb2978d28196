#pragma once
// Asks for, or insists on, an update when the backend's "Version" objects say this version is
// behind (`VersionCheck::check`, at every start and resume).
//
//   VersionCheck versions({.parse = parse, .alerts = alerts, .timers = runtime.timers(),
//                          .openStorePage = [&] { urls.openUrl(storePage); }});
//   versions.check(versionNumber(device.appVersion).value_or(0));
//
// Each object has `version` ("1.2.0") and `status`: "minimum_version" (versions below it must
// update) or "current_version" (the latest in the stores). A required update shows its alert
// again 2 s after every "Update", for as long as the game runs. Once an alert was shown, later
// checks of this run do nothing; a failed fetch does nothing (the next check tries again).
#include <cstdint>
#include <functional>

#include "online/parse_client.h"
#include "platform/anim/timers.h"
#include "platform/services/activity_indicator.h"
#include "platform/services/alerts.h"

namespace hv {

class VersionCheck {
 public:
  struct Context {
    ParseClient& parse;
    Alerts& alerts;
    Timers& timers;
    std::function<void()> openStorePage;
    ActivityIndicator* indicator = nullptr;  // shown while the store page opens; may be none
  };
  enum class Verdict { current, recommended, required };
  static constexpr double kRequiredAgainAfterMs = 2000;

  explicit VersionCheck(Context context);
  ~VersionCheck();

  void check(std::int64_t versionNumber);
  // What the objects of a reply say of `versionNumber`, in the order received.
  static Verdict judge(const nlohmann::json& results, std::int64_t versionNumber);
  bool hasAsked() const { return asked_; }

 private:
  void requireUpdate();

  Context context_;
  bool asked_ = false;
  bool checking_ = false;
  ScopedTimer again_;
  std::shared_ptr<bool> alive_;
};

}  // namespace hv
