#pragma once
// The backend half of the unhandled-error report: an "Exceptions" object with what is known of
// the device and the account, then its screenshot ("error.jpg", saved by the caller) uploaded
// and linked to it. Every failure on the way ends the report quietly; the game goes on.
//
//   CrashReport crashes({.parse = parse, .device = device, .account = account});
//   crashes.reportException(message, files.temporaryPath("error.jpg"));
#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "online/account.h"
#include "online/parse_client.h"
#include "platform/device.h"

namespace hv {

class CrashReport {
 public:
  struct Context {
    ParseClient& parse;
    const DeviceInfo& device;
    const Account& account;
  };
  static constexpr std::size_t kMaxMessageLength = 4096;

  explicit CrashReport(Context context);
  ~CrashReport();

  // Sends the report; `screenshot` is uploaded once the object exists (none: no upload).
  void reportException(const std::string& message, const std::filesystem::path& screenshot);
  // The fields of the "Exceptions" object, without the screenshot.
  nlohmann::json fields(const std::string& message) const;

 private:
  Context context_;
  std::shared_ptr<bool> alive_;
};

}  // namespace hv
