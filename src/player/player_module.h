#pragma once
// The player record (`player`): lives and their regeneration clock, gems (`currency`), tokens
// and boosters, kept in "player_data.json". Times are whole seconds of the device clock.
//
// Every operation that changes a field saves the whole record at once. No operation checks a
// balance: callers compare `currency()` or `tokens()` with the price first.
//
// The owner calls `init()` once at start-up and `updateTime()` every frame for the whole run.
#include "platform/device_clock.h"
#include "platform/files.h"
#include "player/booster.h"
#include "player/lives_notifications.h"

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hv {

class PlayerModule {
 public:
  static constexpr std::string_view fileName = "player_data.json";
  static constexpr std::string_view livesNotificationType = "lives";

  PlayerModule(const Files& files, const DeviceClock& clock);

  // Loads the save file as far as it is sound and adds the lives that came due while closed.
  // Without a file the defaults stay and nothing is written until the first change. A field
  // outside its sound range is logged and keeps its default; keys the game does not know are
  // kept and written back.
  void init();
  // Returns false when the file could not be written; the record in memory is kept either way.
  bool save() const;

  // Adds every life that is due, in one step and one save: one per period, strictly after each
  // period has run out. A regeneration clock after now (the device clock went back) becomes now.
  void updateTime();
  // A level lost or abandoned: the clock starts when this leaves full lives.
  void removeLife();
  // Start-up only: spends the life the previous run left at stake, dated from when it was staked.
  void useLife();
  void isUsingLife(bool atStake);
  void addLife();
  void setAtMaxLives();
  std::int64_t timeUntilNextLife() const;
  std::int64_t timeUntilMaxLives() const;

  void addCurrency(int gems);
  // Spends gems the player has: short of them, nothing is spent or saved and the answer is false,
  // so the balance never goes below 0.
  bool useCurrency(int gems);

  // A purchase of the store: the gems and the store's id of the transaction are written in one
  // save, so a transaction handed over again (answered twice, or again at a start after the game
  // was killed before it was finished) is credited once. An empty id is credited unnoted.
  enum class Credit { credited, alreadyCredited, notSaved };
  Credit creditPurchase(std::string_view transactionId, int gems);
  bool hasCredited(std::string_view transactionId) const;
  // A collected gift: one gem, one life (also beyond the maximum) or one booster (`booster`),
  // noted as "gift:" + the collection's mark in the same save, so a gift granted again (after a
  // kill, or from the gift journal) counts once. Credited twice is `alreadyCredited`.
  enum class GiftGrant { gem, life, booster };
  Credit creditGift(std::string_view collection, GiftGrant grant, std::string_view booster = {});
  static constexpr std::size_t kCreditedKept = 100;  // the latest ids noted
  static constexpr std::size_t kMaxTransactionIdLength = 128;
  void useTokens(int count);
  void increaseMaxLives();
  void decreaseRechargeTime(std::int64_t seconds);

  // Both act on the first booster of that name and save even when no booster has it.
  void addBooster(std::string_view name);
  void removeBooster(std::string_view name);
  std::optional<std::string> getBoosterDescription(std::string_view name) const;

  // After a lost level, or a start that spent a staked life: while lives are missing, the
  // pending "lives" reminder is replaced by one due when they are full again.
  void renewLivesNotification();
  LivesNotifications notifications;

  int lives() const { return lives_; }
  int maxLives() const { return maxLives_; }
  std::int64_t lifeRespondTime() const { return lifeRespondTime_; }
  std::int64_t lifeLostAt() const { return lifeLostAt_; }
  std::optional<std::int64_t> usedLifeAt() const { return usedLifeAt_; }
  int currency() const { return currency_; }
  int tokens() const { return tokens_; }
  const std::array<Booster, boosterKinds>& boosters() const { return boosters_; }

  // Direct writes that do not save: a received life (the caller then calls save()), and the
  // balances copied from the online account at login, which reach the file with the next save.
  void setLives(int lives) { lives_ = lives; }
  void setCurrency(int gems) { currency_ = gems; }
  void setTokens(int count) { tokens_ = count; }

  // The record as "player_data.json" holds it.
  nlohmann::json toJson() const;

 private:
  // Copies what is sound from a parsed save file; returns false if anything was not.
  bool readFields(const nlohmann::json& saved);
  bool readBoosters(const nlohmann::json& saved);
  bool readCreditedPurchases(const nlohmann::json& saved);
  // A saved time after now (the device clock went back) is taken as now; true when one was.
  bool takeFutureTimesAsNow();
  Booster* findBooster(std::string_view name);
  std::string filePath() const;

  const Files& files_;
  const DeviceClock& clock_;

  int lives_ = 5;
  int maxLives_ = 5;
  std::int64_t lifeRespondTime_ = 2400;
  std::int64_t lifeLostAt_ = 0;
  std::optional<std::int64_t> usedLifeAt_;
  int currency_ = 20;
  int tokens_ = 0;
  std::array<Booster, boosterKinds> boosters_ = builtInBoosters();
  // What the file held that the game does not know, written back with every save: keys of the
  // record, fields of each booster, booster records beyond the four.
  nlohmann::json extra_ = nlohmann::json::object();
  std::array<nlohmann::json, boosterKinds> boosterExtra_{};
  std::vector<nlohmann::json> moreBoosters_;
  std::vector<std::string> creditedPurchases_;  // oldest first
};

}  // namespace hv
