#include "player/player_module.h"

#include "platform/log.h"
#include "player/json_number.h"

#include <algorithm>
#include <cmath>

namespace hv {
namespace {

// A short rendering of an unsound value for the log line that names it.
std::string shortDump(const nlohmann::json& value) {
  std::string text = value.dump();
  if (text.size() > 40) text = text.substr(0, 37) + "...";
  return text;
}

template <typename T>
bool readWhole(const nlohmann::json& saved, const char* key, T& target, const std::string& file) {
  auto it = saved.find(key);
  if (it == saved.end()) return true;
  if (auto value = wholeNumber<T>(*it)) {
    target = *value;
    return true;
  }
  log::line("{}: \"{}\" is not a whole number ({}); it keeps {}", file, key, shortDump(*it), target);
  return false;
}

nlohmann::json numberJson(double value) {
  if (auto whole = wholeNumber<std::int64_t>(nlohmann::json(value))) return *whole;
  return value;
}

}  // namespace

PlayerModule::PlayerModule(const Files& files, const DeviceClock& clock) : files_(files), clock_(clock) {}

std::string PlayerModule::filePath() const {
  return files_.documentsPath(fileName).string();
}

void PlayerModule::init() {
  std::optional<nlohmann::json> saved = files_.load(fileName);
  if (saved) {
    bool sound = true;
    if (!saved->is_object()) {
      log::line("{}: not a JSON object; the record starts from its defaults", filePath());
      sound = false;
    } else {
      sound = readFields(*saved);
      // Boosters come before the first regeneration, whose save would otherwise write them as
      // none and lose them if the game ended before the next change.
      sound = readBoosters(*saved) && sound;
    }
    if (!sound) {
      if (auto aside = files_.keepAside(fileName))
        log::line("{}: the file as found is kept as {}", filePath(), aside->string());
      save();
    }
  }
  updateTime();
}

bool PlayerModule::readFields(const nlohmann::json& saved) {
  const std::string file = filePath();
  bool sound = true;
  sound = readWhole(saved, "lives", lives_, file) && sound;
  sound = readWhole(saved, "lifeLostAt", lifeLostAt_, file) && sound;
  sound = readWhole(saved, "currency", currency_, file) && sound;
  sound = readWhole(saved, "tokens", tokens_, file) && sound;
  sound = readWhole(saved, "maxLives", maxLives_, file) && sound;
  sound = readWhole(saved, "lifeRespondTime", lifeRespondTime_, file) && sound;

  auto used = saved.find("usedLifeAt");
  if (used != saved.end() && !used->is_null()) {
    if (auto value = wholeNumber<std::int64_t>(*used)) {
      usedLifeAt_ = *value;
    } else {
      log::line("{}: \"usedLifeAt\" is not a whole number ({}); no life is taken as at stake", file,
                shortDump(*used));
      sound = false;
    }
  }
  return sound;
}

bool PlayerModule::readBoosters(const nlohmann::json& saved) {
  const std::string file = filePath();
  auto list = saved.find("boosters");
  if (list == saved.end()) return true;
  if (!list->is_array()) {
    log::line("{}: \"boosters\" is not an array ({}); every booster keeps its defaults", file,
              shortDump(*list));
    return false;
  }
  bool sound = true;
  // By position, not by name: older files may hold fewer than four.
  const std::size_t n = std::min(list->size(), boosters_.size());
  for (std::size_t i = 0; i < n; ++i) {
    const nlohmann::json& entry = (*list)[i];
    Booster& booster = boosters_[i];
    if (!entry.is_object()) {
      log::line("{}: \"boosters\"[{}] is not an object ({}); {} keeps its defaults", file, i,
                shortDump(entry), booster.name);
      sound = false;
      continue;
    }
    auto count = entry.find("count");
    if (count != entry.end()) {
      if (auto value = wholeNumber<int>(*count)) {
        booster.count = *value;
      } else {
        log::line("{}: \"boosters\"[{}].count is not a whole number ({}); {} keeps {}", file, i,
                  shortDump(*count), booster.name, booster.count);
        sound = false;
      }
    }
    auto usedAt = entry.find("usedAt");
    if (usedAt != entry.end()) {
      if (usedAt->is_number() && std::isfinite(usedAt->get<double>())) {
        booster.usedAt = usedAt->get<double>();
      } else {
        log::line("{}: \"boosters\"[{}].usedAt is not a number ({}); {} keeps {}", file, i,
                  shortDump(*usedAt), booster.name, booster.usedAt);
        sound = false;
      }
    }
  }
  return sound;
}

nlohmann::json PlayerModule::toJson() const {
  nlohmann::json record = {
      {"lives", lives_},
      {"lifeLostAt", lifeLostAt_},
      {"currency", currency_},
      {"tokens", tokens_},
      {"maxLives", maxLives_},
      {"lifeRespondTime", lifeRespondTime_},
      {"boosters", nlohmann::json::array()},
  };
  if (usedLifeAt_) record["usedLifeAt"] = *usedLifeAt_;
  for (const Booster& booster : boosters_) {
    record["boosters"].push_back({{"usedAt", numberJson(booster.usedAt)}, {"count", booster.count}});
  }
  return record;
}

bool PlayerModule::save() const {
  return files_.save(fileName, toJson());
}

void PlayerModule::updateTime() {
  const std::int64_t now = clock_.now();
  while (lives_ < maxLives_ && now > lifeLostAt_ + lifeRespondTime_) addLife();
}

void PlayerModule::removeLife() {
  if (lives_ == maxLives_) lifeLostAt_ = clock_.now();
  lives_ = std::max(lives_ - 1, 0);
  save();
}

void PlayerModule::useLife() {
  // Dated from the moment the life was staked, so the time already run counts for the next one.
  if (lives_ == maxLives_) lifeLostAt_ = usedLifeAt_.value_or(clock_.now());
  usedLifeAt_.reset();
  lives_ = std::max(lives_ - 1, 0);
  save();
}

void PlayerModule::isUsingLife(bool atStake) {
  if (atStake) {
    usedLifeAt_ = clock_.now();
  } else {
    usedLifeAt_.reset();
  }
  save();
}

void PlayerModule::addLife() {
  lives_ += 1;
  lifeLostAt_ += lifeRespondTime_;
  save();
}

void PlayerModule::setAtMaxLives() {
  lives_ = maxLives_;
  save();
}

std::int64_t PlayerModule::timeUntilNextLife() const {
  return lifeLostAt_ + lifeRespondTime_ - clock_.now();
}

std::int64_t PlayerModule::timeUntilMaxLives() const {
  return lifeLostAt_ + lifeRespondTime_ * (maxLives_ - lives_) - clock_.now();
}

void PlayerModule::addCurrency(int gems) {
  currency_ += gems;
  save();
}

void PlayerModule::useCurrency(int gems) {
  currency_ -= gems;
  save();
}

void PlayerModule::useTokens(int count) {
  tokens_ -= count;
  save();
}

void PlayerModule::increaseMaxLives() {
  maxLives_ += 1;
  save();
  setAtMaxLives();
}

void PlayerModule::decreaseRechargeTime(std::int64_t seconds) {
  lifeRespondTime_ -= seconds;
  save();
  setAtMaxLives();
}

Booster* PlayerModule::findBooster(std::string_view name) {
  for (Booster& booster : boosters_) {
    if (booster.name == name) return &booster;
  }
  return nullptr;
}

void PlayerModule::addBooster(std::string_view name) {
  if (Booster* booster = findBooster(name)) booster->count += 1;
  save();
}

void PlayerModule::removeBooster(std::string_view name) {
  if (Booster* booster = findBooster(name)) booster->count -= 1;
  save();
}

std::optional<std::string> PlayerModule::getBoosterDescription(std::string_view name) const {
  for (const Booster& booster : boosters_) {
    if (booster.name == name) return booster.description;
  }
  return std::nullopt;
}

void PlayerModule::renewLivesNotification() {
  if (lives_ >= maxLives_) return;
  if (notifications.cancelType) notifications.cancelType(livesNotificationType);
  if (notifications.add) notifications.add(livesNotificationType, timeUntilMaxLives());
}

}  // namespace hv
