/*
 * Holds the player's lives, gems, tokens, boosters and credited purchases in memory and mirrors
 * them in one JSON save file. init() reads the file, replaces unsound values with defaults, pulls
 * future times back to now and then regenerates lives. Later changes update the members and write
 * the whole record through toJson(), at once or, for a staked life, in the background.
 * Regeneration has no timer here: it happens when updateTime() is called and is worked out from
 * lifeLostAt_ and the device clock.
 */
#include "player/player_module.h"

#include "platform/log.h"
#include "player/json_number.h"

#include "platform/json_reader.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace hv {
namespace {

// The sound range of each field; a saved value outside it is a bad field and keeps the default.
struct Range {
  // Both ends are allowed values.
  std::int64_t low, high;
};
constexpr Range kLives{0, 1000};  // gifts may lift lives above maxLives, never this far
constexpr Range kMaxLives{1, 100};
// Offers shorten the period and may take it to 0 or below (every missing life back at once).
constexpr Range kLifeRespondTime{-31'536'000, 31'536'000};
constexpr Range kTime{0, std::numeric_limits<std::int64_t>::max()};
constexpr Range kGems{0, 1'000'000'000};
constexpr Range kBoosterCount{0, 1'000'000};

// Keys listed here stay out of extra_. That matters most for those toJson() may omit: an unlisted
// "usedLifeAt" would return from extra_ after the stake had been cleared.
const std::set<std::string, std::less<>> kRecordKeys = {"lives",           "lifeLostAt", "usedLifeAt",
                                                        "currency",        "tokens",     "maxLives",
                                                        "lifeRespondTime", "boosters",   "creditedPurchases"};
const std::set<std::string, std::less<>> kBoosterKeys = {"usedAt", "count"};

// Time sums are made in 128 bits and clamped here, so extreme saved times end at the 64-bit limits
// instead of overflowing.
std::int64_t saturated(__int128 value) {
  constexpr auto low = std::numeric_limits<std::int64_t>::min();
  constexpr auto high = std::numeric_limits<std::int64_t>::max();
  return value < low ? low : value > high ? high : static_cast<std::int64_t>(value);
}

// Reads `key` when present: true when it was absent or sound (and copied into target).
template <typename T>
bool readWhole(const nlohmann::json& saved, const char* key, T& target, Range range,
               const std::string& file) {
  auto it = saved.find(key);
  if (it == saved.end()) return true;
  // Read as 64 bits and checked before the cast to T, so an oversized number is refused rather
  // than cut down. Each range passed in must therefore fit its target's type.
  auto value = wholeNumber<std::int64_t>(*it);
  if (!value) {
    log::line("{}: \"{}\" is not a whole number ({}); it keeps {}", file, key, jsonExcerpt(*it, 40), target);
    return false;
  }
  if (*value < range.low || *value > range.high) {
    log::line("{}: \"{}\" is {}, outside {} to {}; it keeps {}", file, key, *value, range.low, range.high,
              target);
    return false;
  }
  target = static_cast<T>(*value);
  return true;
}

// The keys of `object` that the game does not know, as they were found.
nlohmann::json unknownKeys(const nlohmann::json& object, const std::set<std::string, std::less<>>& known) {
  nlohmann::json extra = nlohmann::json::object();
  for (auto it = object.begin(); it != object.end(); ++it) {
    if (!known.contains(it.key())) extra[it.key()] = it.value();
  }
  return extra;
}

// Whole values are written as integers, so 5.0 is saved as 5 while 2.5 stays a fraction.
nlohmann::json numberJson(double value) {
  if (auto whole = wholeNumber<std::int64_t>(nlohmann::json(value))) return *whole;
  return value;
}

std::string shapeOfRecord(const nlohmann::json& value) {
  return value.is_object() ? std::string() : "not a JSON object";
}

}  // namespace

PlayerModule::PlayerModule(const Files& files, const DeviceClock& clock) : files_(files), clock_(clock) {}

std::string PlayerModule::filePath() const {
  return files_.documentsPath(fileName).string();
}

// Members hold their defaults until this runs, and a save before it would put those over the
// player's file. When nothing could be loaded, the defaults stand and updateTime() still runs.
void PlayerModule::init() {
  LoadResult loaded = files_.read(fileName, shapeOfRecord);
  if (loaded.value) {
    const nlohmann::json& saved = *loaded.value;
    extra_ = unknownKeys(saved, kRecordKeys);
    bool sound = readFields(saved);
    // Boosters come before the first regeneration, whose save would otherwise write them as
    // none and lose them if the game ended before the next change.
    sound = readBoosters(saved) && sound;
    // The reader stands left of && so that it runs even after an earlier field was bad. The other
    // way round it would be skipped, and the save below would write the record without the
    // credited ids.
    sound = readCreditedPurchases(saved) && sound;
    const bool movedTimes = takeFutureTimesAsNow();
    // The copy is made before save() replaces the file. Times that were merely moved cause a save
    // but no copy.
    if (!sound && !loaded.unreadable) {
      if (auto aside = files_.keepAside(fileName))
        log::line("{}: the file as found is kept as {}", filePath(), aside->string());
    }
    if (!sound || movedTimes) save();
  }
  updateTime();
}

// Limits both times to now: with the clock at 1000, a lifeLostAt_ of 5000 becomes 1000.
// updateTime() has a similar check, but it is not reached while lives are full and does not cover
// usedLifeAt_.
bool PlayerModule::takeFutureTimesAsNow() {
  const std::int64_t now = clock_.now();
  bool moved = false;
  if (lifeLostAt_ > now) {
    log::line("{}: \"lifeLostAt\" {} lies after now ({}), the device clock went back; it is taken as now",
              filePath(), lifeLostAt_, now);
    lifeLostAt_ = now;
    moved = true;
  }
  if (usedLifeAt_ && *usedLifeAt_ > now) {
    log::line("{}: \"usedLifeAt\" {} lies after now ({}), the device clock went back; it is taken as now",
              filePath(), *usedLifeAt_, now);
    usedLifeAt_ = now;
    moved = true;
  }
  return moved;
}

bool PlayerModule::readFields(const nlohmann::json& saved) {
  const std::string file = filePath();
  bool sound = true;
  // As in init(), the call comes first in each &&, so one bad field does not stop the later ones
  // from being read and logged.
  sound = readWhole(saved, "lives", lives_, kLives, file) && sound;
  sound = readWhole(saved, "lifeLostAt", lifeLostAt_, kTime, file) && sound;
  sound = readWhole(saved, "currency", currency_, kGems, file) && sound;
  sound = readWhole(saved, "tokens", tokens_, kGems, file) && sound;
  sound = readWhole(saved, "maxLives", maxLives_, kMaxLives, file) && sound;
  sound = readWhole(saved, "lifeRespondTime", lifeRespondTime_, kLifeRespondTime, file) && sound;

  auto used = saved.find("usedLifeAt");
  // A null counts like a missing key: no life is at stake, and the file is not treated as damaged.
  if (used != saved.end() && !used->is_null()) {
    auto value = wholeNumber<std::int64_t>(*used);
    if (value && *value >= kTime.low) {
      usedLifeAt_ = *value;
    } else {
      log::line("{}: \"usedLifeAt\" is not a whole number from 0 ({}); no life is taken as at stake", file,
                jsonExcerpt(*used, 40));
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
              jsonExcerpt(*list, 40));
    return false;
  }
  bool sound = true;
  // By position, not by name: older files may hold fewer than four, and later ones more, which
  // are kept as they are.
  for (std::size_t i = boosters_.size(); i < list->size(); ++i) moreBoosters_.push_back((*list)[i]);
  // A saved list of two fills Bomb and Blaster and leaves the other two at their defaults.
  const std::size_t n = std::min(list->size(), boosters_.size());
  for (std::size_t i = 0; i < n; ++i) {
    const nlohmann::json& entry = (*list)[i];
    Booster& booster = boosters_[i];
    if (!entry.is_object()) {
      log::line("{}: \"boosters\"[{}] is not an object ({}); {} keeps its defaults", file, i,
                jsonExcerpt(entry, 40), booster.name);
      sound = false;
      continue;
    }
    // Kept per position, so toJson() can put unknown keys back into the same entry.
    boosterExtra_[i] = unknownKeys(entry, kBoosterKeys);
    auto count = entry.find("count");
    if (count != entry.end()) {
      auto value = wholeNumber<std::int64_t>(*count);
      if (value && *value >= kBoosterCount.low && *value <= kBoosterCount.high) {
        booster.count = static_cast<int>(*value);
      } else {
        log::line("{}: \"boosters\"[{}].count is not a whole number from {} to {} ({}); {} keeps {}", file, i,
                  kBoosterCount.low, kBoosterCount.high, jsonExcerpt(*count, 40), booster.name,
                  booster.count);
        sound = false;
      }
    }
    auto usedAt = entry.find("usedAt");
    if (usedAt != entry.end()) {
      // Fractions are allowed here, unlike for count, so the value does not pass through
      // wholeNumber.
      if (usedAt->is_number() && std::isfinite(usedAt->get<double>()) && usedAt->get<double>() >= 0) {
        booster.usedAt = usedAt->get<double>();
      } else {
        log::line("{}: \"boosters\"[{}].usedAt is not a time ({}); {} keeps {}", file, i,
                  jsonExcerpt(*usedAt, 40), booster.name, booster.usedAt);
        sound = false;
      }
    }
  }
  return sound;
}

bool PlayerModule::readCreditedPurchases(const nlohmann::json& saved) {
  auto list = saved.find("creditedPurchases");
  if (list == saved.end()) return true;
  // All or nothing: one bad id rejects the list. The order of the tests matters, since get_ref
  // throws when the value is not a string.
  const bool sound = list->is_array() && list->size() <= kCreditedKept &&
                     std::all_of(list->begin(), list->end(), [](const nlohmann::json& id) {
                       return id.is_string() && !id.get_ref<const std::string&>().empty() &&
                              id.get_ref<const std::string&>().size() <= kMaxTransactionIdLength;
                     });
  if (!sound) {
    log::line(
        "{}: \"creditedPurchases\" is not a list of at most {} transaction ids ({}); none is taken as "
        "credited",
        filePath(), kCreditedKept, jsonExcerpt(*list, 40));
    return false;
  }
  // File order is kept, oldest first, because creditPurchase() drops ids from the front.
  for (const auto& id : *list) creditedPurchases_.push_back(id.get<std::string>());
  return true;
}

nlohmann::json PlayerModule::toJson() const {
  // What the game does not know goes back as it came; the record's own keys are written over it.
  nlohmann::json record = extra_.is_object() ? extra_ : nlohmann::json::object();
  record["lives"] = lives_;
  record["lifeLostAt"] = lifeLostAt_;
  record["currency"] = currency_;
  record["tokens"] = tokens_;
  record["maxLives"] = maxLives_;
  record["lifeRespondTime"] = lifeRespondTime_;
  // Left out when no life is at stake, which is how readFields() recognises that state.
  if (usedLifeAt_) record["usedLifeAt"] = *usedLifeAt_;
  nlohmann::json list = nlohmann::json::array();
  for (std::size_t i = 0; i < boosters_.size(); ++i) {
    nlohmann::json entry = boosterExtra_[i].is_object() ? boosterExtra_[i] : nlohmann::json::object();
    entry["usedAt"] = numberJson(boosters_[i].usedAt);
    entry["count"] = boosters_[i].count;
    list.push_back(std::move(entry));
  }
  // Appended after the known boosters, so each entry returns to the position it was read from.
  for (const nlohmann::json& more : moreBoosters_) list.push_back(more);
  record["boosters"] = std::move(list);
  if (!creditedPurchases_.empty()) record["creditedPurchases"] = creditedPurchases_;
  return record;
}

// Of the callers here, creditPurchase() alone looks at the result; elsewhere the change stays in
// memory and the next save writes it again.
bool PlayerModule::save() const {
  return files_.save(fileName, toJson());
}

void PlayerModule::updateTime() {
  if (lives_ >= maxLives_) return;
  const std::int64_t now = clock_.now();
  if (lifeLostAt_ > now) {
    // The device clock went back: waiting for it to catch up would freeze the lives.
    lifeLostAt_ = now;
    save();
    return;
  }
  const __int128 due = static_cast<__int128>(lifeLostAt_) + lifeRespondTime_;
  // Strictly after the end: with a life lost at 1000 and a period of 1800, nothing is added at
  // 2800 and one life at 2801.
  if (now <= due) return;
  // Every life due is added in one step: one per whole period run out, strictly after its end.
  const std::int64_t missing = static_cast<std::int64_t>(maxLives_) - lives_;
  // Stays at all missing lives when the period is 0 or less, which also avoids dividing by zero
  // below.
  __int128 added = missing;
  if (lifeRespondTime_ > 0) {
    const __int128 elapsed = static_cast<__int128>(now) - lifeLostAt_;
    // The -1 keeps this in step with the strict test above: with a period of 100, an elapsed 200
    // gives 199 / 100 = 1 life and 201 gives 2. The minimum stops the count at maxLives_.
    added = std::min<__int128>((elapsed - 1) / lifeRespondTime_, missing);
  }
  lives_ += static_cast<int>(added);
  // Moves on by whole periods rather than to now, so a part period is not lost: from 0 with a
  // period of 100, at 250 two lives are added and the date becomes 200, leaving 50 seconds already
  // counted.
  lifeLostAt_ = saturated(static_cast<__int128>(lifeLostAt_) + added * lifeRespondTime_);
  save();
}

void PlayerModule::removeLife() {
  // The period starts when lives leave the maximum; a further loss leaves the running one alone.
  // With 6 lives of 5 the first loss sets no date, the second does.
  if (lives_ == maxLives_) lifeLostAt_ = clock_.now();
  lives_ = std::max(lives_ - 1, 0);
  save();
}

void PlayerModule::useLife() {
  // Dated from the moment the life was staked, so the time already run counts for the next one.
  if (lives_ == maxLives_) lifeLostAt_ = usedLifeAt_.value_or(clock_.now());
  // Cleared after it has been used as the date above, so the same stake cannot date a later loss.
  usedLifeAt_.reset();
  lives_ = std::max(lives_ - 1, 0);
  save();
}

// Records or clears the stake without changing lives_; useLife() is what takes the life. Since the
// date is saved, a stake still open when the game ends is there at the next start.
void PlayerModule::isUsingLife(bool atStake) {
  if (atStake) {
    usedLifeAt_ = clock_.now();
  } else {
    usedLifeAt_.reset();
  }
  // Staked at a level's first move and freed at its win: written off the frame thread, in order
  // with every other save of the record, and waited for when the game exits.
  files_.saveInBackground(fileName, toJson());
}

void PlayerModule::addLife() {
  if (lives_ < std::numeric_limits<int>::max()) lives_ += 1;
  // The date moves one period with the life, so time beyond it still counts: a life added at 3000,
  // with a date of 1000 and a period of 1800, leaves 2800 and 200 seconds run.
  lifeLostAt_ = saturated(static_cast<__int128>(lifeLostAt_) + lifeRespondTime_);
  save();
}

void PlayerModule::setAtMaxLives() {
  lives_ = maxLives_;
  save();
}

// Seconds from now, negative once the moment has passed. It does not look at lives_, so the value
// has meaning just while lives are missing.
std::int64_t PlayerModule::timeUntilNextLife() const {
  return saturated(static_cast<__int128>(lifeLostAt_) + lifeRespondTime_ - clock_.now());
}

std::int64_t PlayerModule::timeUntilMaxLives() const {
  const __int128 missing = static_cast<__int128>(maxLives_) - lives_;
  // One period for each missing life: a date of 1000, a period of 1800 and three missing lives
  // give 1000 + 5400 - 1600 = 4800 seconds at 1600.
  return saturated(static_cast<__int128>(lifeLostAt_) + lifeRespondTime_ * missing - clock_.now());
}

void PlayerModule::addCurrency(int gems) {
  currency_ += gems;
  save();
}

bool PlayerModule::useCurrency(int gems) {
  // Tested before anything changes, so a refusal leaves the balance as it was and writes nothing.
  if (gems > currency_) {
    log::line("Spending {} gems refused: the player has {}", gems, currency_);
    return false;
  }
  currency_ -= gems;
  save();
  return true;
}

// An empty id is not counted as credited, so purchases that come without one are not taken for
// repeats of each other.
bool PlayerModule::hasCredited(std::string_view transactionId) const {
  return !transactionId.empty() && std::find(creditedPurchases_.begin(), creditedPurchases_.end(),
                                             transactionId) != creditedPurchases_.end();
}

// The gems and the id go into the same save, so the file does not hold one without the other.
// After notSaved both remain in memory, and a second call with the same remembered id answers
// alreadyCredited.
PlayerModule::Credit PlayerModule::creditPurchase(std::string_view transactionId, int gems) {
  if (hasCredited(transactionId)) return Credit::alreadyCredited;
  currency_ += gems;
  // An id over the length limit still earns its gems but is not stored: readCreditedPurchases()
  // would reject the entire list because of it.
  if (!transactionId.empty() && transactionId.size() <= kMaxTransactionIdLength) {
    creditedPurchases_.emplace_back(transactionId);
    // At most one id is added per call, so dropping the oldest one keeps the list within the size
    // that loading accepts.
    if (creditedPurchases_.size() > kCreditedKept) creditedPurchases_.erase(creditedPurchases_.begin());
  }
  return save() ? Credit::credited : Credit::notSaved;
}

PlayerModule::Credit PlayerModule::creditGift(std::string_view collection, GiftGrant grant,
                                              std::string_view booster) {
  // The prefix keeps gifts apart from purchase ids, which share the list. Each collection name can
  // be granted once while its note is kept.
  const std::string note = "gift:" + std::string(collection);
  if (collection.empty() || hasCredited(note)) return Credit::alreadyCredited;
  switch (grant) {
    case GiftGrant::gem:
      currency_ += 1;
      break;
    case GiftGrant::life:
      lives_ += 1;
      break;
    case GiftGrant::booster:
      if (Booster* b = findBooster(booster)) b->count += 1;
      break;
  }
  // Adds no gems; it stores the note and saves it together with the grant made above, which has
  // not been written yet.
  return creditPurchase(note, 0);
}

void PlayerModule::useTokens(int count) {
  tokens_ -= count;
  save();
}

void PlayerModule::increaseMaxLives() {
  maxLives_ += 1;
  save();
  // Comes after the raise, so the lives fill to the new maximum: from 5 to 6 the player ends with
  // 6.
  setAtMaxLives();
}

void PlayerModule::decreaseRechargeTime(std::int64_t seconds) {
  // May reach 0 or go below, which updateTime() treats as every missing life being due.
  lifeRespondTime_ = saturated(static_cast<__int128>(lifeRespondTime_) - seconds);
  save();
  setAtMaxLives();
}

// Names must match exactly, case included. The pointer leads into boosters_, so changes through it
// reach the next save.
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
  // Cancelled before the new one is added, as the other order would remove the new reminder too.
  // Calling this after each change of lives leaves one reminder, set for the current refill time.
  if (notifications.cancelType) notifications.cancelType(livesNotificationType);
  if (notifications.add) notifications.add(livesNotificationType, timeUntilMaxLives());
}

}  // namespace hv
