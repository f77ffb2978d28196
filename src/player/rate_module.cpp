/*
 * Decides when the rating prompt may open, from four saved values: the highest level completed,
 * the starts counted, the version rated and the time last shown. init() has to run first, since it
 * loads them and sets the version that the "already rated" test compares with. shouldShowPopup()
 * changes nothing; the caller reports back through logPopup() and userDidRate(), which write the
 * record.
 */
#include "player/rate_module.h"

#include <string>

#include "platform/log.h"
#include "player/json_number.h"

namespace hv {

void RateModule::init(std::int64_t version) {
  versionNumber = version;
  sessionCount = 1;
  if (std::optional<nlohmann::json> saved = files_.load(fileName)) {
    std::string faults;
    const auto fault = [&](std::string_view field) {
      if (!faults.empty()) faults += ", ";
      faults += field;
    };
    if (!saved->is_object()) {
      fault("the whole file (not a JSON object)");
    } else {
      const auto whole = [&](std::string_view field, std::int64_t low) -> std::optional<std::int64_t> {
        const std::string key(field);
        // Indexing this non-const object with a missing key would insert a null, so absence is
        // settled first and is no fault.
        if (!saved->contains(key)) return std::nullopt;
        auto value = wholeNumber<std::int64_t>((*saved)[key]);
        if (!value || *value < low) {
          fault(field);
          return std::nullopt;
        }
        return value;
      };
      if (auto v = whole("lastTime", 0)) lastTime = *v;
      if (auto v = whole("currentLevel", 1); v && *v <= 1'000'000) currentLevel = int(*v);
      if (auto v = whole("didUserRate", 0)) didUserRate = *v;
      if (auto v = whole("sessionCount", 1); v && *v < 1'000'000'000) sessionCount = int(*v);
    }
    if (!faults.empty()) {
      // The copy has to be made before the save() below overwrites the file.
      const auto aside = files_.keepAside(fileName);
      log::line("{}: unsound {}; defaults stand in{}", files_.documentsPath(fileName).string(), faults,
                aside ? "; the file as found is kept as " + aside->string() : std::string());
    }
    // An empty didUserRate differs from the version too, so unrated starts count: 1 without a
    // file, 2 on the next start, 6 on the sixth, which meets the default minSessionCount.
    if (didUserRate != versionNumber) ++sessionCount;
  }
  save();
}

void RateModule::completedLevel(int level) {
  if (level > currentLevel) currentLevel = level;
  // Called as the level-complete popup opens: the disk is not waited for on that frame.
  files_.saveInBackground(fileName, toJson());
}

bool RateModule::shouldShowPopup() const {
  if (didUserRate == versionNumber) {
    log::line("RATE MOD: User Already Rated");
    return false;
  }
  if (sessionCount < minSessionCount) {
    log::line("RATE MOD: Session count {} is below {}", sessionCount, minSessionCount);
    return false;
  }
  if (currentLevel < minimumLevel) {
    log::line("RATE MOD: Level {} is below {}", currentLevel, minimumLevel);
    return false;
  }
  // With the default wait, a prompt shown at 1000 blocks until the clock reads 433000; at that
  // second the test passes.
  if (lastTime && clock_.now() < *lastTime + waitTime) {
    log::line("RATE MOD: Last shown less than {} seconds ago", waitTime);
    return false;
  }
  log::line("RATE MOD: Show the popup");
  return true;
}

void RateModule::logPopup() {
  lastTime = clock_.now();
  save();
}

void RateModule::userDidRate() {
  // Later starts of this version no longer count. The first start of another version reads 1 and
  // makes it 2, so the session test passes on its fifth.
  didUserRate = versionNumber;
  sessionCount = 1;
  save();
}

nlohmann::json RateModule::toJson() const {
  nlohmann::json out = {{"currentLevel", currentLevel}, {"sessionCount", sessionCount}};
  if (didUserRate) out["didUserRate"] = *didUserRate;
  if (lastTime) out["lastTime"] = *lastTime;
  return out;
}

bool RateModule::save() const {
  return files_.save(fileName, toJson());
}

}  // namespace hv
