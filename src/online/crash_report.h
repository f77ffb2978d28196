#pragma once
// The backend half of the unhandled-error report: an "Exceptions" object with what is known of
// the device and the account, then its screenshot ("error.jpg", saved by the caller) uploaded
// and linked to it. Every failure on the way ends the report quietly; the game goes on.
//
//   CrashReport crashes({.parse = parse, .device = device, .account = account});
//   crashes.reportException(message, files.temporaryPath("error.jpg"));
#include <filesystem>
#include <functional>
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
    // The replay of the attempt the error came in (JSON text), so it can be watched again; empty
    // or none: the report has no replay.
    std::function<std::string()> replay = {};
  };
  static constexpr std::size_t kMaxMessageLength = 4096;
  // A replay longer than this (an attempt of thousands of touches) is left out of the report.
  static constexpr std::size_t kMaxReplayLength = 512 * 1024;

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
