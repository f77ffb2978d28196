/*
 * Fetches the backend's version objects, reduces them to one verdict and answers it with an alert
 * or a log line. check() starts the fetch, the reply runs judge(), and a required verdict enters
 * requireUpdate(), which comes back to itself through a timer. The reply and alert callbacks hold
 * a copy of a shared flag that the destructor clears, and they look at it before touching a
 * member.
 */
#include "player/version_check.h"

#include "platform/log.h"
#include "platform/version_number.h"

namespace hv {

VersionCheck::VersionCheck(Context context)
    : context_(std::move(context)), alive_(std::make_shared<bool>(true)) {}

VersionCheck::~VersionCheck() {
  *alive_ = false;
}

// A minimum above the installed number ends the scan at once, while a newer current version only
// sets the verdict, as a later object may still require the update. With 5 installed, current 7
// followed by minimum 6 gives required.
VersionCheck::Verdict VersionCheck::judge(const nlohmann::json& results, std::int64_t installed) {
  Verdict verdict = Verdict::current;
  if (!results.is_array()) return verdict;
  for (const auto& object : results) {
    if (!object.is_object()) continue;
    const auto text = object.find("version");
    const auto status = object.find("status");
    if (text == object.end() || !text->is_string() || status == object.end() || !status->is_string())
      continue;
    const auto number = versionNumber(text->get<std::string>());
    if (!number || text->get<std::string>().empty()) continue;  // no two runs of digits: skipped
    if (*status == "minimum_version" && *number > installed) return Verdict::required;
    if (*status == "current_version" && *number > installed) verdict = Verdict::recommended;
  }
  return verdict;
}

void VersionCheck::check(std::int64_t installed) {
  if (asked_ || checking_) return;
  checking_ = true;
  context_.parse.getObjects("Version", {}, [this, alive = alive_, installed](const BackendReply& reply) {
    if (!*alive) return;
    // Cleared before the failure test, or one failed fetch would block later checks.
    checking_ = false;
    if (reply.failed() || asked_) return;
    // A reply without results counts as an empty array, which judge() calls current.
    switch (judge(reply.results.value_or(nlohmann::json::array()), installed)) {
      case Verdict::required:
        asked_ = true;
        requireUpdate();
        break;
      case Verdict::recommended:
        asked_ = true;
        context_.alerts.show({.title = "Update Recommended",
                              .message = "A new version of the game is available. Would you like to update?",
                              .buttons = {"Cancel", "Update Now"},
                              .onChoice = [this, alive = alive_](int button) {
                                if (*alive && button == 1 && context_.openStorePage) context_.openStorePage();
                              }});
        break;
      case Verdict::current:
        log::line("VERSION CHECK: This is the current version available.");
        break;
    }
  });
}

void VersionCheck::requireUpdate() {
  context_.alerts.show(
      {.title = "Update Required",
       .message = "The current version of the game is out of date. Please go to the store and update",
       .buttons = {"Update"},
       .onChoice = [this, alive = alive_](int) {
         if (!*alive) return;
         if (context_.indicator) context_.indicator->show();
         if (context_.openStorePage) context_.openStorePage();
         // The timer's callback shows the alert anew, and that alert's handler arms the next
         // timer, so the demand goes round until this object is gone.
         again_ = context_.timers.after(kRequiredAgainAfterMs, [this] {
           if (context_.indicator) context_.indicator->hide();
           requireUpdate();
         });
       }});
}

}  // namespace hv
