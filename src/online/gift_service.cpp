/*
 * Keeps lists of received and sent gifts in step with the backend's "Gifts" objects and turns
 * collected gifts into rewards. Loading fills the received list, then the sent one; new and resent
 * gifts enter the lists only after the backend accepts them. Collecting first writes the gift's id
 * and a random key to a journal file, then asks the backend, then calls the grant hook. The entry
 * goes once the grant succeeds, the backend refuses or the gift is gone; until then each load asks
 * again with the same key.
 */
#include "online/gift_service.h"

#include <algorithm>
#include <random>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/log.h"
#include "player/player_module.h"

namespace hv {
namespace {

// loadJournal demands this length too, so another value would make it drop entries already saved
// on devices.
constexpr std::size_t kKeyLength = 32;
// Gifts and journal entries with longer ids are skipped when they are read.
constexpr std::size_t kMaxIdLength = 64;

// Each draw gives eight hex digits, lowest four bits first, so four draws fill the key: 0x1a2b3c4d
// adds "d4c3b2a1".
std::string makeKey() {
  std::random_device device;
  static constexpr char hex[] = "0123456789abcdef";
  std::string key;
  while (key.size() < kKeyLength) {
    const unsigned value = device();
    for (int i = 0; i < 8 && key.size() < kKeyLength; ++i) key += hex[(value >> (4 * i)) & 15];
  }
  return key;
}

// A missing field and one of another type both read as empty, so callers need only one test and
// get cannot throw on a wrong type.
std::string text(const nlohmann::json& object, const char* field) {
  const auto v = object.find(field);
  return v != object.end() && v->is_string() ? v->get<std::string>() : std::string();
}

// Turns any JSON number into a time that fits: 12.9 gives 12, -5 gives 0, 1e300 gives 1e15. The
// negated test also catches NaN, and the cap is there because converting a double beyond the
// 64-bit range is undefined.
std::int64_t seconds(const nlohmann::json& object, const char* field) {
  const auto v = object.find(field);
  if (v == object.end() || !v->is_number()) return 0;
  const double d = v->get<double>();
  if (!(d > 0)) return 0;
  return d > 1e15 ? static_cast<std::int64_t>(1e15) : static_cast<std::int64_t>(d);
}

// The range is checked before narrowing to int: 4294967346 would otherwise turn into 50 and pass
// as a valid seed. A number stored with a fraction part, even 20.0, is no seed.
std::optional<int> seedOf(const nlohmann::json& object) {
  const auto v = object.find("seed");
  if (v == object.end() || !v->is_number_integer()) return std::nullopt;
  const auto seed = v->get<long long>();
  if (seed < 1 || seed > 100) return std::nullopt;
  return static_cast<int>(seed);
}

}  // namespace

// The tests run upward, so each needs only its upper bound: 29 is a Bomb, 30 a Blaster, 50 a Life.
// With an even draw from 1 to 100 that makes 19 gems, 10 of each booster and 51 lives in a
// hundred. The last field is the booster's name, empty for a gem or a life.
std::optional<GiftKindInfo> giftKindForSeed(int seed) {
  if (seed < 1 || seed > 100) return std::nullopt;
  if (seed <= 19) return GiftKindInfo{GiftKind::gem, "Gem", "jewel", "gem", ""};
  if (seed <= 29) return GiftKindInfo{GiftKind::bomb, "Bomb", "icon-Bomb", "gift", "Bomb"};
  if (seed <= 39) return GiftKindInfo{GiftKind::blaster, "Blaster", "icon-Blaster", "gift", "Blaster"};
  if (seed <= 49) return GiftKindInfo{GiftKind::basket, "Basket", "icon-Basket", "gift", "Basket"};
  return GiftKindInfo{GiftKind::life, "Life", "life", "gift", ""};
}

// False means the gift is not credited for good: the seed names no kind, or the credit was not
// saved. Every other Credit outcome counts as done.
bool grantGift(PlayerModule& player, const std::string& collection, int seed) {
  const auto info = giftKindForSeed(seed);
  if (!info) return false;
  using G = PlayerModule::GiftGrant;
  const G grant = info->kind == GiftKind::gem ? G::gem : info->kind == GiftKind::life ? G::life : G::booster;
  return player.creditGift(collection, grant, info->booster) != PlayerModule::Credit::notSaved;
}

GiftService::GiftService(Context context)
    : context_(std::move(context)), alive_(std::make_shared<bool>(true)) {
  // now() uses systemClock_ exactly when the clock hook is absent, so the hook must not be removed
  // after construction.
  if (!context_.hooks.clock) systemClock_ = std::make_unique<SystemDeviceClock>();
}

GiftService::~GiftService() {
  *alive_ = false;
}

std::int64_t GiftService::now() const {
  return context_.hooks.clock ? context_.hooks.clock->now() : systemClock_->now();
}

// A hook's number is clamped while still 64 bits wide, so 0 becomes 1 and 150 becomes 100, and the
// result is a seed giftKindForSeed accepts.
int GiftService::drawSeed() {
  if (context_.hooks.random)
    return static_cast<int>(std::clamp<std::int64_t>(context_.hooks.random(1, 100), 1, 100));
  std::random_device device;
  return static_cast<int>(std::uniform_int_distribution<int>(1, 100)(device));
}

// The journal file stays, so collections still waiting for their grant are looked at again by the
// next load.
void GiftService::reset() {
  received_.clear();
  sent_.clear();
  newMail_ = false;
}

// ---- Loading ----

void GiftService::getGiftObjects(Account::Callback done, Account::Callback error) {
  // done waits for both queries; error runs when there is no user or either query fails. If only
  // the second fails, the received list is already the new one while sent_ keeps its old content.
  const auto me = context_.userID ? context_.userID() : std::nullopt;
  if (!me) {
    if (error) error();
    return;
  }
  auto alive = alive_;
  context_.parse.getObjects(
      "Gifts", {{"where", {{"to", *me}}}, {"limit", 1000}},
      [this, alive, me, done, error](const BackendReply& to) {
        if (!*alive) return;
        if (to.failed() || !to.results) {
          if (error) error();
          return;
        }
        newMail_ = true;
        // Cleared only after a good answer, so a failed query leaves the former list standing.
        received_.clear();
        const auto time = now();
        for (const auto& object : *to.results) {
          if (!object.is_object()) continue;
          ReceivedGift gift{.status = text(object, "status"),
                            .from = text(object, "from"),
                            .id = text(object, "objectId"),
                            .expirationTime = seconds(object, "expirationTime"),
                            .seed = seedOf(object)};
          // Without a usable id the gift could be neither collected nor deleted later.
          if (gift.id.empty() || gift.id.size() > kMaxIdLength) continue;
          if (gift.status != "sent" && gift.status != "request" && gift.status != "received") continue;
          // Only requests run out here, and they are deleted on the backend as well. One with
          // expirationTime 1000 stays at second 1000 and goes at 1001; one without a time reads as
          // 0 and goes too.
          if (gift.status == "request" && gift.expirationTime < time) {
            context_.parse.deleteObject("Gifts", gift.id);
            continue;
          }
          received_.push_back(std::move(gift));
        }
        // Gifts this device collected but has not granted yet: ask again, grant on the yes.
        for (const auto& entry : loadJournal()) {
          const auto it = std::find_if(received_.begin(), received_.end(),
                                       [&](const ReceivedGift& g) { return g.id == entry.id; });
          if (it == received_.end()) {
            // The loop walks its own copy of the journal, so forget may rewrite the file
            // meanwhile.
            forget(entry.id);  // the gift is gone: nothing to grant
            continue;
          }
          // A gift already "received" keeps that status but is asked for all the same: the
          // backend's yes may have come without the grant being saved.
          if (it->status == "sent") it->status = "retrieving";
          askCollect(entry, {});
        }
        context_.parse.getObjects("Gifts", {{"where", {{"from", *me}}}, {"limit", 1000}},
                                  [this, alive, done, error](const BackendReply& from) {
                                    if (!*alive) return;
                                    if (from.failed() || !from.results) {
                                      if (error) error();
                                      return;
                                    }
                                    sent_.clear();
                                    for (const auto& object : *from.results) {
                                      if (!object.is_object()) continue;
                                      SentGift gift{.status = text(object, "status"),
                                                    .to = text(object, "to"),
                                                    .id = text(object, "objectId"),
                                                    .expirationTime = seconds(object, "expirationTime")};
                                      // Unlike the received list, any status is kept:
                                      // sendGiftToFriend looks here for an object to renew.
                                      if (gift.id.empty() || gift.id.size() > kMaxIdLength) continue;
                                      sent_.push_back(std::move(gift));
                                    }
                                    if (done) done();
                                  });
      });
}

// ---- Collecting ----

void GiftService::collectGift(const std::string& giftId, Account::Callback done) {
  // done runs only after a successful grant; an unknown id, a refusal or a missing answer ends
  // without it.
  const auto it =
      std::find_if(received_.begin(), received_.end(), [&](const ReceivedGift& g) { return g.id == giftId; });
  if (it == received_.end() || giftId.empty()) {
    log::line("Gifts: no gift {} to collect", giftId.substr(0, kMaxIdLength));
    return;
  }
  it->status = "retrieving";
  auto journal = loadJournal();
  auto entry =
      std::find_if(journal.begin(), journal.end(), [&](const JournalEntry& e) { return e.id == giftId; });
  // A gift already in the journal keeps its key, so a repeated tap continues the same collection
  // instead of starting another.
  JournalEntry mine = entry != journal.end() ? *entry : JournalEntry{giftId, makeKey()};
  if (entry == journal.end()) {
    journal.push_back(mine);
    // Saved before the backend is asked: if the game stops between the yes and the grant, the key
    // is on disk and the next load can finish the job.
    saveJournal(journal);
  }
  askCollect(mine, std::move(done));
}

void GiftService::askCollect(const JournalEntry& entry, Account::Callback done) {
  auto alive = alive_;
  context_.parse.callFunction(
      "collectGift", {{"gift", entry.id}, {"key", entry.key}},
      [this, alive, entry, done](const BackendReply& reply) {
        if (!*alive) return;
        if (reply.failed()) {
          // No answer: the journal keeps it for the next load. A clear no: it is not ours to grant.
          if (reply.code && *reply.code > 0) {
            log::line("Gifts: the backend refused gift {}: {}", entry.id, reply.error.value_or(""));
            forget(entry.id);
          }
          return;
        }
        // value returns a copy, which the reference keeps alive to the end of the callback. A
        // missing result becomes an empty object and so has no seed.
        const auto& result = reply.response->value("result", nlohmann::json::object());
        const auto seed = result.is_object() ? seedOf(result) : std::nullopt;
        // Searched anew by id, since the list may have been reloaded or cleared while the call was
        // under way.
        for (auto& gift : received_) {
          if (gift.id == entry.id) {
            gift.status = "received";
            if (seed) gift.seed = seed;
          }
        }
        if (result.is_object()) {
          // The balance is passed on before the seed is looked at, so it arrives even when the
          // grant has to wait.
          if (const auto c = result.find("currency");
              c != result.end() && c->is_number_integer() && context_.hooks.serverCurrency)
            context_.hooks.serverCurrency(c->get<long long>());
        }
        if (!seed) {
          log::line("Gifts: the backend's yes for gift {} names no kind; kept for the next load", entry.id);
          return;
        }
        if (!context_.hooks.grant) {
          log::line("Gifts: nothing grants gifts here; gift {} kept for later", entry.id);
          return;
        }
        // The hook gets the key, not the gift's id. The entry is forgotten only after the hook
        // says yes; the other way round, a stop in between would lose the gift. A stop after the
        // grant but before forget brings the same key here again, so the hook must recognise a key
        // it has already credited.
        if (!context_.hooks.grant(entry.key, *seed)) {
          log::line("Gifts: gift {} could not be saved; it is granted at the next load", entry.id);
          return;
        }
        forget(entry.id);
        if (done) done();
      });
}

// A missing, unreadable or malformed file counts as an empty journal, and a bad entry is skipped
// without losing the others.
std::vector<GiftService::JournalEntry> GiftService::loadJournal() const {
  std::vector<JournalEntry> entries;
  if (!context_.files.exists(journalFileName)) return entries;
  const auto saved = context_.files.load(journalFileName);
  if (!saved || !saved->is_array()) return entries;
  for (const auto& e : *saved) {
    if (!e.is_object()) continue;
    JournalEntry entry{text(e, "id"), text(e, "key")};
    if (entry.id.empty() || entry.id.size() > kMaxIdLength || entry.key.size() != kKeyLength) continue;
    entries.push_back(std::move(entry));
    // saveJournal never writes more than this, so the bound matters only for a file that came
    // about in another way.
    if (entries.size() >= kJournalKept) break;
  }
  return entries;
}

void GiftService::saveJournal(const std::vector<JournalEntry>& entries) const {
  nlohmann::json list = nlohmann::json::array();
  // New entries are added at the back, so the oldest give way: one entry over the bound makes
  // first 1 and drops entry 0.
  const std::size_t first = entries.size() > kJournalKept ? entries.size() - kJournalKept : 0;
  for (std::size_t i = first; i < entries.size(); ++i)
    list.push_back({{"id", entries[i].id}, {"key", entries[i].key}});
  context_.files.save(journalFileName, list);
}

// Reads the file afresh, so entries added since the caller's own load survive, and writes only if
// something was removed.
void GiftService::forget(const std::string& giftId) const {
  auto journal = loadJournal();
  const auto before = journal.size();
  std::erase_if(journal, [&](const JournalEntry& e) { return e.id == giftId; });
  if (journal.size() != before) saveJournal(journal);
}

std::vector<std::string> GiftService::journalIds() const {
  std::vector<std::string> ids;
  for (const auto& entry : loadJournal()) ids.push_back(entry.id);
  return ids;
}

// ---- Asking and giving ----

void GiftService::push(const std::string& friendUserID, const std::string& alert) {
  context_.parse.sendPush({{"where", {{"userID", friendUserID}}}, {"data", {{"alert", alert}}}});
}

void GiftService::sendRequestToFriend(const std::string& friendUserID) {
  const auto me = context_.userID ? context_.userID() : std::nullopt;
  if (!me || friendUserID.empty()) return;
  const auto time = now();
  const auto earlier = std::find_if(received_.begin(), received_.end(),
                                    [&](const ReceivedGift& g) { return g.from == friendUserID; });
  if (earlier != received_.end()) {
    // Whatever its status, an entry from this friend blocks a new request up to and including its
    // last second: with expirationTime 1000, nothing is sent at 1000 and a new request goes out at
    // 1001.
    if (earlier->expirationTime >= time) return;  // still running: nothing is sent
    context_.parse.deleteObject("Gifts", earlier->id);
    // Comes after the delete call because erasing invalidates the iterator that holds the id.
    received_.erase(earlier);
  }
  const std::int64_t expiry = time + expireTime;
  auto alive = alive_;
  // "from" names the giver even in a request. When player 1 asks player 2, the object has to = 1
  // and from = 2, so player 2's load finds it among the sent gifts, and sendGiftToFriend turns
  // that same object into the gift.
  context_.parse.createObject(
      "Gifts", {{"status", "request"}, {"to", *me}, {"from", friendUserID}, {"expirationTime", expiry}},
      [this, alive, friendUserID, expiry](const BackendReply& made) {
        if (!*alive || made.failed()) return;
        // Uses the captured expiry, so the list holds the same time as the backend's object.
        received_.push_back({.status = "request",
                             .from = friendUserID,
                             .id = text(*made.response, "objectId"),
                             .expirationTime = expiry});
        const std::string name = context_.name ? context_.name() : std::string();
        push(friendUserID, fmt::format("{} needs your help! Would you like to send {} a gift?", name, name));
      });
}

void GiftService::sendGiftToFriend(const std::string& friendUserID) {
  const auto me = context_.userID ? context_.userID() : std::nullopt;
  if (!me || friendUserID.empty()) return;
  const auto time = now();
  const std::int64_t expiry = time + expireTime;
  const int seed = drawSeed();
  auto alive = alive_;
  // Does not check the alive flag itself; both callbacks below do so before calling it.
  const auto pushed = [this, friendUserID] {
    push(friendUserID, fmt::format("{} sent you a gift!", context_.name ? context_.name() : std::string()));
  };
  const auto earlier =
      std::find_if(sent_.begin(), sent_.end(), [&](const SentGift& g) { return g.to == friendUserID; });
  if (earlier != sent_.end()) {
    // Made or sent in an earlier second (a friend's request among them): sent again.
    if (!(expiry > earlier->expirationTime)) return;
    // Copied because the list may change before the answer comes, which would leave the iterator
    // dangling.
    const std::string id = earlier->id;
    // The object is reused with a fresh seed and time, so sending again to a friend in the list
    // adds no second object.
    context_.parse.updateObject("Gifts", id, {{"status", "sent"}, {"expirationTime", expiry}, {"seed", seed}},
                                [this, alive, id, expiry, pushed](const BackendReply& updated) {
                                  if (!*alive || updated.failed()) return;
                                  for (auto& gift : sent_) {
                                    if (gift.id == id) {
                                      gift.status = "sent";
                                      gift.expirationTime = expiry;
                                    }
                                  }
                                  pushed();
                                });
    return;
  }
  context_.parse.createObject(
      "Gifts",
      {{"status", "sent"}, {"to", friendUserID}, {"from", *me}, {"expirationTime", expiry}, {"seed", seed}},
      [this, alive, friendUserID, expiry, pushed](const BackendReply& made) {
        if (!*alive || made.failed()) return;
        sent_.push_back({.status = "sent",
                         .to = friendUserID,
                         .id = text(*made.response, "objectId"),
                         .expirationTime = expiry});
        pushed();
      });
}

void GiftService::tellFriendYouBeatThem(const std::string& friendUserID, int level) {
  // Needs no logged-in user and changes no gift; it only sends the message.
  if (friendUserID.empty()) return;
  const std::string name = context_.name ? context_.name() : std::string();
  push(friendUserID,
       fmt::format("{} just beat your high score on level {}. Take back the lead!", name, level));
}

}  // namespace hv
