#pragma once
// When to ask the player for a rating (`rate`), kept in "rate_data.json": one JSON object with
// "currentLevel", "sessionCount", "didUserRate" (absent until the player rated) and "lastTime"
// (absent until the prompt was shown).
//
//   RateModule rate(files, clock);
//   rate.init(versionNumber);                 // counts this start, unless this version was rated
//   rate.completedLevel(level);               // a won level (saved in the background)
//   if (rate.shouldShowPopup()) { rate.logPopup(); ...open the rate popup... }
//
// A file that cannot be read, or a field of the wrong kind, is one log line naming the file (and
// the fields), the file as found is kept aside, and the defaults stand in for what was lost.
#include <cstdint>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/device_clock.h"
#include "platform/files.h"

namespace hv {

class RateModule {
 public:
  static constexpr std::string_view fileName = "rate_data.json";

  RateModule(const Files& files, const DeviceClock& clock) : files_(files), clock_(clock) {}

  void init(std::int64_t versionNumber);
  void completedLevel(int level);
  // Tests, in order, each logged with "RATE MOD: ": already rated for this version, fewer than
  // minSessionCount starts, currentLevel below minimumLevel, shown less than waitTime ago.
  bool shouldShowPopup() const;
  void logPopup();
  void userDidRate();
  // False when the file could not be written (the state in memory is kept).
  bool save() const;
  nlohmann::json toJson() const;

  std::int64_t waitTime = 432000;
  int minimumLevel = 16;
  int minSessionCount = 6;
  int currentLevel = 1;
  int sessionCount = 1;
  std::optional<std::int64_t> didUserRate;
  std::optional<std::int64_t> lastTime;
  std::int64_t versionNumber = 0;

 private:
  const Files& files_;
  const DeviceClock& clock_;
};

}  // namespace hv
