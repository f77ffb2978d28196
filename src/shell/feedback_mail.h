#pragma once
// The feedback mail of the rate and about popups: to the support address, subject
// "Harvora Feedback", room to write, then what support needs to know about this installation.
#include <optional>
#include <string>

#include "platform/services/url_services.h"

namespace hv {

struct SupportInfo {
  std::optional<std::string> accountId;  // the backend user id; none: "Not Logged In"
  std::string version;                   // the application's version text
  std::string device;                    // the device model (the about popup: the architecture)
  std::string osVersion;
  std::string deviceId;
};

MailMessage feedbackMail(const std::string& supportAddress, const SupportInfo& info);

}  // namespace hv
