/*
 * Logs the device in to the backend and keeps the player's balances, scores and purchases in step
 * with it. A log-in tries the kept secret, then the older password, then creates a user; success
 * leads to loggedIn, which merges scores, sends what differs and retries pending purchases.
 * serverCurrency_ and serverTokens_ hold the balances the backend last confirmed, and updateUser
 * holds back a rise above them. Replies to the backend requests made here may come late, so their
 * callbacks check alive_ before they touch the module.
 */
#include "online/user_module.h"

#include <algorithm>
#include <cctype>
#include <random>

#include <fmt/format.h>

#include "platform/log.h"
#include "player/score_table.h"

namespace hv {
namespace {

// Counted in hex digits of 4 bits each, so 48 digits carry 192 bits.
constexpr std::size_t kSecretLength = 48;

// Upper-case digits pass too, though makeSecret writes lower case. The unsigned char parameter
// matters: isxdigit is undefined for negative values.
bool isSecret(std::string_view text) {
  return text.size() == kSecretLength &&
         std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c); });
}

// Each device value gives up to eight digits, lowest four bits first: 0x1234abcd becomes
// "dcba4321". Six values fill the 48 digits.
std::string makeSecret() {
  std::random_device device;
  std::string secret;
  static constexpr char hex[] = "0123456789abcdef";
  while (secret.size() < kSecretLength) {
    const unsigned value = device();
    for (int i = 0; i < 8 && secret.size() < kSecretLength; ++i) secret += hex[(value >> (4 * i)) & 15];
  }
  return secret;
}

// A missing field, a string or a fraction such as 12.5 gives none, which keeps "unknown" apart
// from a balance of 0.
std::optional<long long> countOf(const nlohmann::json& record, const char* field) {
  if (const auto v = record.find(field); v != record.end() && v->is_number_integer())
    return v->get<long long>();
  return std::nullopt;
}

}  // namespace

UserModule::UserModule(Context context) : context_(std::move(context)), alive_(std::make_shared<bool>(true)) {
  // The network hears of the game once per run.
  if (context_.social) context_.social->publishInstall(context_.socialAppId);
}

// Callbacks still waiting hold their own copy of this shared flag, so they can read it after the
// module is gone and return without using `this`.
UserModule::~UserModule() {
  *alive_ = false;
}

// A missing file leads to a new secret, and so does a malformed one once it has been put aside; a
// file that exists but cannot be read gives none. Trailing white space is dropped first, so a
// final newline does not spoil a good secret.
std::optional<std::string> UserModule::deviceSecret() const {
  const auto path = context_.files.documentsPath(secretFileName);
  const auto file = readSmallFile(path, 256);
  if (file.state == SmallFile::State::read) {
    std::string text = file.text;
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    if (isSecret(text)) return text;
    if (auto aside = context_.files.keepAside(secretFileName))
      log::line("Account: {} holds no usable secret; kept aside as {}", path.string(),
                aside->filename().string());
  } else if (file.state == SmallFile::State::unreadable || file.state == SmallFile::State::tooLarge) {
    // Never replaced: it may be the only way into this device's backend user.
    log::line("Account: {} cannot be read ({}); staying offline", path.string(), file.error);
    return std::nullopt;
  }
  const std::string secret = makeSecret();
  // The secret must be on disk before it is used. A user created with one that was not kept could
  // not be logged in to at the next start.
  if (const auto error = writeFileAtomically(path, secret); !error.empty()) {
    log::line("Account: cannot keep the device user's secret in {}: {}; staying offline", path.string(),
              error);
    return std::nullopt;
  }
  std::error_code ec;
  std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::replace, ec);
  return secret;
}

void UserModule::getGiftObjects(Callback done, Callback error) {
  gifts().getGiftObjects(std::move(done), std::move(error));
}

// `done` means "go on", not "logged in": it also runs without a secret, without a device id and
// after a failed request. Callers check isLoggedInTemp() for the outcome.
void UserModule::doTempParseLogin(Callback done) {
  const auto secret = deviceSecret();
  const std::string deviceId = context_.device.deviceId;
  if (!secret || deviceId.empty()) {
    if (done) done();
    return;
  }
  auto alive = alive_;
  context_.parse.loginUser(
      {{"username", deviceId}, {"password", *secret}},
      [this, alive, done, secret = *secret, deviceId](const BackendReply& reply) {
        if (!*alive) return;
        if (!reply.failed()) return loggedIn(*reply.response, done);
        // Only refused credentials lead on to the older password and to a new user. Another error,
        // such as a lost connection, says nothing about whether the user exists, so the game just
        // goes on offline.
        if (reply.error != "invalid login parameters") {
          if (done) done();
          return;
        }
        // A device user of an earlier version has the device id as its password: log in with it
        // once and move it to the secret; else there is no device user yet.
        context_.parse.loginUser(
            {{"username", deviceId}, {"password", deviceId}},
            [this, alive, done, secret](const BackendReply& legacy) {
              if (!*alive) return;
              if (!legacy.failed()) {
                // A new password ends the session: the reply brings the next one, so the rest of
                // the log-in waits for it.
                const auto id = legacy.response->value("objectId", std::string());
                // Copied because the reply is only a reference here, while the record is needed
                // when the password update answers.
                const nlohmann::json record = *legacy.response;
                context_.parse.updateUser(
                    id, {{"password", secret}}, [this, alive, done, record](const BackendReply& moved) {
                      if (!*alive) return;
                      if (!moved.failed())
                        log::line("Account: the device user now logs in with its own secret");
                      // Runs even if the move failed: the old password then still holds, and the
                      // next start comes through this same path again.
                      loggedIn(record, done);
                    });
                return;
              }
              if (legacy.error == "invalid login parameters") return createDeviceUser(secret, done);
              if (done) done();
            });
      });
}

// The new user opens with the gems and scores already on the device, so play before the first
// log-in counts.
void UserModule::createDeviceUser(const std::string& secret, Callback done) {
  const auto scores = ScoreTable::load(context_.files).value_or(ScoreTable{});
  nlohmann::json fields = {{"username", context_.device.deviceId},
                           {"password", secret},
                           {"currency", context_.currency ? context_.currency() : 0},
                           {"scores", scores.toJson()}};
  auto alive = alive_;
  context_.parse.createUser(fields, [this, alive, done, fields](const BackendReply& reply) {
    if (!*alive) return;
    if (reply.failed()) {
      if (done) done();
      return;
    }
    // The record is what was sent, as the backend kept it (it may lower the opening balance).
    nlohmann::json record = fields;
    // The password is taken out so that it does not travel on with the record. The reply's fields
    // then win over the sent ones: with 500 gems sent and 100 in the reply, loggedIn sees 100.
    record.erase("password");
    record.update(*reply.response);
    loggedIn(record, done);
  });
}

// Common end of the device log-ins. The user id and the flag are set first because updateUser,
// called further down, does nothing without them.
void UserModule::loggedIn(const nlohmann::json& record, Callback done) {
  const auto id = record.find("objectId");
  if (id == record.end() || !id->is_string() || id->get<std::string>().empty()) {
    log::line("Account: the backend's user record has no objectId; staying offline");
    if (done) done();
    return;
  }
  userID_ = id->get<std::string>();
  isLoggedInTemp_ = true;
  // A missing balance counts as 0 and not as unknown, because mayCopy lets any amount through
  // while the known balance is none.
  serverCurrency_ = countOf(record, "currency").value_or(0);
  serverTokens_ = countOf(record, "tokens").value_or(0);

  // Best scores: each side keeps its higher score of every level.
  auto local = ScoreTable::load(context_.files).value_or(ScoreTable{});
  const auto before = local.scores();
  nlohmann::json online = record.value("scores", nlohmann::json::array());
  if (auto table = ScoreTable::fromJson(online, "the backend's scores")) local.merge(table->scores());
  // Written only if the backend's table raised something. The comparison below covers the other
  // direction and sends the merged table if the backend's differs.
  if (local.scores() != before) local.save(context_.files);

  nlohmann::json changes = nlohmann::json::object();
  if (local.toJson() != online) changes["scores"] = local.toJson();
  // Differences in both directions are put in here; updateUser then drops the rises.
  if (context_.currency && context_.currency() != serverCurrency_) changes["currency"] = context_.currency();
  if (context_.tokens && context_.tokens() != serverTokens_) changes["tokens"] = context_.tokens();
  if (!changes.empty()) updateUser(changes);

  // Purchases the backend did not hear of while offline.
  if (const auto pending = context_.files.load(pendingPurchasesFileName); pending && pending->is_array()) {
    for (const auto& purchase : *pending) {
      // Passing true keeps the entry from being added a second time, so the file does not grow
      // with each log-in. The loop walks a loaded copy, so removals from the file do not disturb
      // it.
      if (purchase.is_object() && purchase.contains("productId") && purchase["productId"].is_string())
        recordPurchase(purchase["productId"], purchase.value("verified", false), true);
    }
  }
  if ((pushToken_ || onAndroid()) && context_.notificationsOn && context_.notificationsOn()) installDevice();
  ReceiveReferrals();
  if (done) done();
}

// With 100 known, 80 and 100 may go, while 120 is erased from `fields`. Negative or non-integer
// values are erased as well. The result tells updateUser whether the reply will confirm this
// balance.
bool UserModule::mayCopy(nlohmann::json& fields, const char* field,
                         const std::optional<long long>& known) const {
  const auto value = fields.find(field);
  if (value == fields.end()) return false;
  if (!value->is_number_integer() || value->get<long long>() < 0) {
    fields.erase(value);
    return false;
  }
  if (known && value->get<long long>() > *known) {
    log::line("Account: {} rose on this device without a purchase the backend knows; kept on the device",
              field);
    fields.erase(value);
    return false;
  }
  return true;
}

void UserModule::updateUser(const nlohmann::json& given) {
  if (!(isLoggedIn_ || isLoggedInTemp_) || !userID_ || !given.is_object()) return;
  nlohmann::json fields = given;
  const bool currency = mayCopy(fields, "currency", serverCurrency_);
  const bool tokens = mayCopy(fields, "tokens", serverTokens_);
  if (fields.empty()) return;
  auto alive = alive_;
  // The amounts are noted as sent, because the player may earn or spend gems before the reply
  // arrives. The known balance changes only on success.
  const auto sentCurrency = countOf(fields, "currency");
  const auto sentTokens = countOf(fields, "tokens");
  context_.parse.updateUser(
      *userID_, fields, [this, alive, currency, tokens, sentCurrency, sentTokens](const BackendReply& reply) {
        if (!*alive || reply.failed()) return;
        if (currency) serverCurrency_ = sentCurrency;
        if (tokens) serverTokens_ = sentTokens;
      });
}

void UserModule::saveTransaction(const std::string& productId, bool verified) {
  recordPurchase(productId, verified, false);
}

// Works in three steps, each started by the success of the one before: create the record, link it
// to the user, ask for the gems to be credited.
void UserModule::recordPurchase(const std::string& productId, bool verified, bool pendingAlready) {
  // Noted on disk before the request goes out, so a purchase survives a lost connection or a
  // killed game.
  if (!pendingAlready) keepPending(productId, verified, true);
  const nlohmann::json fields = {{"productId", productId},
                                 {"deviceId", context_.device.deviceId},
                                 {"device", context_.device.platformVersion},
                                 {"verified", verified}};
  auto alive = alive_;
  context_.parse.createObject(
      "Transactions", fields, [this, alive, productId, verified](const BackendReply& made) {
        if (!*alive || made.failed()) return;  // stays pending for the next log-in
        // Removed as soon as the record exists; otherwise the next log-in would create a second
        // one for the same purchase.
        keepPending(productId, verified, false);
        const auto id = made.response->value("objectId", std::string());
        if (!(isLoggedIn_ || isLoggedInTemp_) || !userID_ || id.empty()) return;
        context_.parse.linkObject(
            "Transactions", id, "user", ParseClient::USER_CLASS, *userID_,
            [this, alive, id](const BackendReply& linked) {
              if (!*alive || linked.failed()) return;
              // The backend credits the pack's gems to the buyer, once.
              context_.parse.callFunction(
                  "changeBalance", {{"field", "currency"}, {"reason", "purchase"}, {"transaction", id}},
                  [this, alive](const BackendReply& credited) {
                    if (!*alive || credited.failed()) return;
                    const auto& result = credited.response->value("result", nlohmann::json());
                    // Raising the known balance is what lets the update below through. With 10
                    // known and 22 bought, the credit makes it 32; if the player has spent 5
                    // meanwhile, 27 is sent.
                    if (auto gems = countOf(result, "currency")) serverCurrency_ = gems;
                    // What the device holds now may go, as far as it is covered.
                    if (context_.currency) updateUser({{"currency", context_.currency()}});
                  });
            });
      });
}

// Entries have no id of their own, so two purchases of one pack look alike. Removing erases only
// the first match: of two "pack1" entries one stays for the purchase still open.
void UserModule::keepPending(const std::string& productId, bool verified, bool add) {
  auto pending = context_.files.load(pendingPurchasesFileName).value_or(nlohmann::json::array());
  // A file that holds something other than a list is treated as empty and replaced at the next
  // save.
  if (!pending.is_array()) pending = nlohmann::json::array();
  const nlohmann::json entry = {{"productId", productId}, {"verified", verified}};
  if (add) {
    pending.push_back(entry);
  } else if (const auto it = std::find(pending.begin(), pending.end(), entry); it != pending.end()) {
    pending.erase(it);
  } else {
    return;
  }
  context_.files.save(pendingPurchasesFileName, pending);
}

// ---- Facebook ----

// (the Facebook half lives in user_module_facebook.cpp)

// ---- Gifts ----

std::unique_ptr<GiftService> UserModule::makeGifts() {
  // Works on a copy, so the wrapper below can still call the hook kept in context_. This runs
  // while the members are being initialised, so context_ must stay declared before gifts_.
  auto hooks = context_.gifts;
  // A gem gift's gem is credited by the backend as it is collected: its balance is known then.
  hooks.serverCurrency = [this, outer = context_.gifts.serverCurrency](long long gems) {
    serverCurrency_ = gems;
    if (outer) outer(gems);
  };
  // The service calls back into this module, and gifts_ is the last member, so it is destroyed
  // before the fields these lambdas read.
  return std::make_unique<GiftService>(
      GiftService::Context{.parse = context_.parse,
                           .files = context_.files,
                           // The backend user as soon as a log-in has named it (the Facebook
                           // login loads the gifts before it counts as logged in);
                           // none again after a logout.
                           .userID = [this] { return userID_; },
                           .name = [this] { return name_; },
                           .hooks = std::move(hooks)});
}

// This and the calls below only hand over to the service, which exists from construction on, even
// before a log-in.
void UserModule::collectGift(const std::string& giftId, Callback done) {
  gifts().collectGift(giftId, std::move(done));
}
void UserModule::sendRequestToFriend(const std::string& friendUserID) {
  gifts().sendRequestToFriend(friendUserID);
}
void UserModule::sendGiftToFriend(const std::string& friendUserID) {
  gifts().sendGiftToFriend(friendUserID);
}
void UserModule::tellFriendYouBeatThem(const std::string& friendUserID, int level) {
  gifts().tellFriendYouBeatThem(friendUserID, level);
}

}  // namespace hv
