/*
 * Describes an error as JSON and sends it in up to three chained backend calls: create the object,
 * upload the screenshot, write the file's url into the object. The id from the first answer is
 * carried along to the last call. A failure on the way stops the chain and leaves in place what
 * was already stored.
 */
#include "online/crash_report.h"

namespace hv {

CrashReport::CrashReport(Context context) : context_(context), alive_(std::make_shared<bool>(true)) {}

CrashReport::~CrashReport() {
  *alive_ = false;
}

nlohmann::json CrashReport::fields(const std::string& message) const {
  const auto& d = context_.device;
  // A message of outside origin may be anything: cut to a bound, and made valid text for JSON.
  const auto text = nlohmann::json(message.substr(0, kMaxMessageLength))
                        .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  // The cut counts bytes and may split a multi-byte character. The replace handler puts U+FFFD
  // there, where the default one would throw. Parsing the dump back gives the plain string,
  // without the added quotes and escapes.
  nlohmann::json fields{{"message", nlohmann::json::parse(text)},
                        {"device", d.model},
                        {"os_version", d.platformVersion},
                        {"account_id", context_.account.userID().value_or("Not Logged In")},
                        {"version", d.appVersion},
                        {"device_id", d.deviceId},
                        {"architecture", d.architecture}};
  if (context_.replay) {
    std::string replay = context_.replay();
    // A replay over the limit is dropped whole, since JSON text cut short could not be parsed.
    if (!replay.empty() && replay.size() <= kMaxReplayLength) fields["replay"] = std::move(replay);
  }
  return fields;
}

void CrashReport::reportException(const std::string& message, const std::filesystem::path& screenshot) {
  auto alive = alive_;
  context_.parse.createObject(
      "Exceptions", fields(message), [this, alive, screenshot](const BackendReply& made) {
        if (!*alive || made.failed() || screenshot.empty()) return;
        const auto id = made.response->value("objectId", std::string());
        // Without an id there is no object to link the picture to, so it is not uploaded.
        if (id.empty()) return;
        context_.parse.uploadFile(
            {.filename = screenshot.filename().string(), .baseDir = screenshot.parent_path()},
            [this, alive, id](const BackendReply& uploaded) {
              if (!*alive || uploaded.failed()) return;
              const auto url = uploaded.response->value("url", std::string());
              if (!url.empty()) context_.parse.updateObject("Exceptions", id, {{"screenshot", url}});
            });
      });
}

}  // namespace hv
