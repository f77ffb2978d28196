/*
 * Assembles a feedback mail as plain text, blank space first and labelled details after it, and
 * returns it to the caller without sending; only the account id has a substitute text.
 */
#include "shell/feedback_mail.h"

namespace hv {

MailMessage feedbackMail(const std::string& supportAddress, const SupportInfo& info) {
  std::string body = "Feedback:\n";
  body += std::string(10, '\n');
  body += "-------INFO FOR SUPPORT-------\n";
  body += "Account ID: " + info.accountId.value_or("Not Logged In") + "\n";
  body += "Version: " + info.version + "\n";
  body += "Device: " + info.device + "\n";
  body += "OS Version: " + info.osVersion + "\n";
  body += "Device ID: " + info.deviceId;
  return {.to = supportAddress, .subject = "Harvora Feedback", .body = std::move(body)};
}

}  // namespace hv
