#pragma once
// Gifts and requests between friends: one "Gifts" object of the backend from one player to
// another, with a seed (1–100) the giver draws and from which the receiver's mailbox decides
// what the gift is. A request is the same object, made by the player who asks and turned into a
// gift by the friend who answers. Every send and request also pushes a line to the friend.
//
//   GiftService gifts({.parse = parse, .files = files, .userID = ..., .name = ...,
//                      .hooks = {.clock = &clock, .grant = [&](const std::string& collection, int seed) {
//                        return player.creditGift(collection, ...) != PlayerModule::Credit::notSaved; }}});
//   gifts.getGiftObjects(done, error);
//   gifts.collectGift(id, [] { /* granted: the sound */ });
//
// Collecting goes through the backend's function "collectGift", which flips "sent" to "received"
// in one statement, so two devices collecting one gift at the same moment get one yes between
// them; a gem gift's gem is credited to the backend balance in the same step. Until the device
// has granted and saved a collected gift, the gift waits in "gift_journal.json": the next load
// asks the backend again (it answers yes again to the device that collected it) and grants it
// then, so a failed save or a kill between the yes and the save loses nothing.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "online/account.h"
#include "online/parse_client.h"
#include "platform/device_clock.h"
#include "platform/files.h"

namespace hv {

// What a gift is, from its seed.
enum class GiftKind { gem, bomb, blaster, basket, life };
struct GiftKindInfo {
  GiftKind kind;
  std::string_view name;     // "Gem", "Bomb", "Blaster", "Basket", "Life"
  std::string_view icon;     // its sprite frame
  std::string_view sound;    // the sound effect of collecting it
  std::string_view booster;  // the booster it gives; empty for a gem or a life
};
// Seeds 1–19 a gem, 20–29 a Bomb, 30–39 a Blaster, 40–49 a Basket, 50–100 a life; none outside.
std::optional<GiftKindInfo> giftKindForSeed(int seed);

class PlayerModule;
// Grants a collected gift of this seed on the player record, once per collection (see Grant
// below); true when it is granted now or was before, false for a seed outside 1–100 or a failed
// save.
bool grantGift(PlayerModule& player, const std::string& collection, int seed);

class GiftService {
 public:
  // Grants a collected gift on the device, noted with `collection` (the mark of this collection:
  // one gift object is sent again and again) in the same save, so a collection granted again
  // counts once. False when that save failed (the gift is kept for later).
  using Grant = std::function<bool(const std::string& collection, int seed)>;
  struct Hooks {
    const DeviceClock* clock = nullptr;                              // none: the system clock
    std::function<std::int64_t(std::int64_t, std::int64_t)> random;  // m..n; none: a random device
    Grant grant;                                                     // none: nothing is granted
    std::function<void(long long)> serverCurrency;  // the backend's gem balance after a gem gift
  };
  struct Context {
    ParseClient& parse;
    const Files& files;
    std::function<std::optional<std::string>()> userID;  // the backend user logged in
    std::function<std::string()> name;                   // the player's first name, for the pushes
    Hooks hooks;
  };
  static constexpr std::int64_t expireTime = 43200;  // 12 hours, the life of a gift or request
  static constexpr std::string_view journalFileName = "gift_journal.json";
  static constexpr std::size_t kJournalKept = 64;

  explicit GiftService(Context context);
  ~GiftService();
  GiftService(const GiftService&) = delete;
  GiftService& operator=(const GiftService&) = delete;

  // Reloads both lists; `done` or `error` (either may be empty) hears the end. Gifts the journal
  // still holds are asked for again, and granted when the backend says they are this device's.
  void getGiftObjects(Account::Callback done, Account::Callback error);
  // Marks the gift collected on the backend; once it said yes the gift is granted, and then
  // `done` runs. A gift the backend refuses (collected elsewhere) is granted nowhere here.
  void collectGift(const std::string& giftId, Account::Callback done);
  void sendRequestToFriend(const std::string& friendUserID);
  void sendGiftToFriend(const std::string& friendUserID);
  void tellFriendYouBeatThem(const std::string& friendUserID, int level);

  const std::vector<ReceivedGift>& receivedGifts() const { return received_; }
  const std::vector<SentGift>& sentGifts() const { return sent_; }
  bool newMail() const { return newMail_; }
  void clearNewMail() { newMail_ = false; }
  // Forgets the lists (logout); the journal stays for the player's next login.
  void reset();

  // The gift ids the journal holds: collected, or being collected, and not yet granted here.
  std::vector<std::string> journalIds() const;

 private:
  struct JournalEntry {
    std::string id, key;
  };
  std::vector<JournalEntry> loadJournal() const;
  void saveJournal(const std::vector<JournalEntry>& entries) const;
  void forget(const std::string& giftId) const;
  void askCollect(const JournalEntry& entry, Account::Callback done);
  std::int64_t now() const;
  int drawSeed();
  void push(const std::string& friendUserID, const std::string& alert);

  Context context_;
  std::vector<ReceivedGift> received_;
  std::vector<SentGift> sent_;
  bool newMail_ = false;
  std::unique_ptr<DeviceClock> systemClock_;
  std::shared_ptr<bool> alive_;
};

}  // namespace hv
