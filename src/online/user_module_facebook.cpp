// The Facebook half of the backend's account: the login's steps through the social service, the
// backend log-in with the identity, the merge with the record, pushes, posts and the logout.
//
// One step waits for the social service at a time: `state_` names it, `onComplete_` and `onError_`
// continue it. An event that does not fit the waiting step is ignored.
#include <algorithm>
#include <cctype>
#include <utility>

#include "online/graph_replies.h"
#include "online/user_module.h"
#include "platform/log.h"
#include "player/score_table.h"

namespace hv {
namespace {

const std::vector<std::string> kLoginPermissions = {"public_profile", "user_friends", "email"};

// A missing field, a null, a string or a fraction such as 2.5 gives nullopt, so callers keep the
// balance they had instead of taking a false 0.
std::optional<long long> numberOf(const nlohmann::json& record, const char* field) {
  if (const auto v = record.find(field); v != record.end() && v->is_number_integer())
    return v->get<long long>();
  return std::nullopt;
}

void call(const Account::Callback& callback) {
  if (callback) callback();
}

}  // namespace

// The returned closure holds its own copy of `alive_`, so it can test the flag before it touches
// `this`, which may be gone when a late event comes. The backend callbacks below follow the same
// pattern.
SocialListener UserModule::listener() {
  auto alive = alive_;
  return [this, alive](const SocialEvent& event) {
    if (*alive) onSocialEvent(event);
  };
}

void UserModule::onSocialEvent(const SocialEvent& event) {
  const bool session = event.type == "session", request = event.type == "request";
  // Session events continue the login and logout steps, request events the three reads. Publishing
  // takes both, because it logs in first and posts second under the same step name. An empty
  // `state_` fits nothing, so events between steps are dropped.
  const bool fits = ((state_ == "login" || state_ == "logout") && session) ||
                    ((state_ == "permissions" || state_ == "me" || state_ == "friends") && request) ||
                    (state_ == "publish" && (session || request));
  if (!fits) return;
  // `state_` is emptied before the continuation runs: a repeated event then finds no waiting step,
  // and a state that the continuation sets for the next step is not wiped afterwards.
  const std::string step = std::exchange(state_, std::string());
  // The continuation may start the next step, which replaces the pair.
  const Callback complete = onComplete_, error = onError_;
  const std::string_view response = event.response ? std::string_view(*event.response) : std::string_view();

  if (step == "login") {
    if (event.phase == "login") {
      fbSessionToken_ = event.token;
      fbSessionExpiry_ = event.expiration;
      // Only the expiry is kept: the token is a credential.
      context_.files.save(facebookFileName, {{"fb_sessionExpiry", event.expiration}});
      call(complete);
    } else if (event.phase == "loginFailed") {
      call(error);
    }
  } else if (step == "logout") {
    call(event.phase == "logout" ? complete : error);
  } else if (step == "permissions") {
    // An error, an unreadable reply and a refused permission all take the error path, which in
    // askPermissions means one more login before giving up.
    const auto granted = event.isError ? std::nullopt : readPermissionGranted(response, "user_friends");
    call(granted && *granted ? complete : error);
  } else if (step == "me") {
    const auto me = event.isError ? std::nullopt : readGraphMe(response);
    if (!me) return call(error);
    // The name goes with the id, so a reply without a first name clears an old one. A reply
    // without an id still completes the step; doParseLogin stops the login if `fbUserID_` is then
    // empty.
    if (me->id) {
      fbUserID_ = *me->id;
      name_ = me->firstName.value_or(std::string());
    }
    if (me->email) email_ = *me->email;
    call(complete);
  } else if (step == "friends") {
    auto friends = event.isError ? std::nullopt : readGraphFriends(response);
    if (!friends) return call(error);
    fbFriends_ = std::move(*friends);
    call(complete);
  } else if (step == "publish") {
    // A successful publish takes two events. The session event runs the continuation that sends
    // the post and waits again under "publish"; the request event then ends it.
    if (session) {
      if (event.phase == "login")
        call(complete);
      else if (event.phase == "loginFailed")
        call(error);
    } else {
      call(!event.isError && event.response ? complete : error);
    }
  }
}

// Starts the chain of login, permissions, me and friends, then the backend's doParseLogin,
// PostLoginSteps and afterPromotion. Each social step installs the pair for the next one, with
// `failure` handed along, and `success` waits until the last backend request, the gifts, is done.
void UserModule::LoginToFacebook(Callback success, Callback failure) {
  if (!context_.social) {
    log::line("Facebook login: no social service in this run");
    return call(failure);
  }
  permissionsAskedAgain_ = false;
  state_ = "login";
  onComplete_ = [this, success, failure] { askPermissions(success, failure); };
  onError_ = failure;
  context_.social->login(context_.socialAppId, listener(), {});
}

// With the friends refused twice the order is: a reply without `user_friends`, the flag set and a
// new login, a second reply without it, the flag found set, `failure`. Without the flag a player
// who keeps refusing would be sent to the login for ever.
void UserModule::askPermissions(Callback success, Callback failure) {
  state_ = "permissions";
  onComplete_ = [this, success, failure] { askMe(success, failure); };
  onError_ = [this, success, failure] {
    if (permissionsAskedAgain_) return call(failure);
    // Once: a new login that asks for the friends.
    permissionsAskedAgain_ = true;
    state_ = "login";
    onComplete_ = [this, success, failure] { askPermissions(success, failure); };
    onError_ = failure;
    context_.social->login(context_.socialAppId, listener(), kLoginPermissions);
  };
  context_.social->request("me/permissions");
}

void UserModule::askMe(Callback success, Callback failure) {
  state_ = "me";
  onComplete_ = [this, success, failure] { askFriends(success, failure); };
  onError_ = failure;
  context_.social->request("me");
}

// The last social step. Its continuation swaps in the pair for the backend part, where replies
// call `onComplete_` and `onError_` directly without going through `state_`. It overwrites the
// very member it was stored in, which works because onSocialEvent runs a copy.
void UserModule::askFriends(Callback success, Callback failure) {
  state_ = "friends";
  onComplete_ = [this, success, failure] {
    onComplete_ = [this, success] {
      isLoggedIn_ = true;
      call(success);
    };
    onError_ = failure;
    doParseLogin();
  };
  onError_ = failure;
  context_.social->request("me/friends");
}

// There are three ways to the log-in. Without a temporary user it starts at once. With one, the
// backend is asked whether a user with this Facebook id exists: if so, the temporary user is
// deleted first; if not, it is linked to the identity first. The lookup must come before either,
// since it decides which.
void UserModule::doParseLogin() {
  if (fbUserID_.empty()) return call(onError_);
  const nlohmann::json credentials = {
      {"authData",
       {{"facebook",
         {{"id", fbUserID_},
          {"access_token", fbSessionToken_},
          {"expiration_date", ParseClient::timestampToISODate(fbSessionExpiry_.value_or(0))}}}}}};
  auto alive = alive_;
  auto logIn = [this, alive, credentials] {
    context_.parse.loginUser(credentials, [this, alive](const BackendReply& reply) {
      if (*alive) PostLoginSteps(reply);
    });
  };
  if (!isLoggedInTemp_ || !userID_) return logIn();
  context_.parse.getUsers({{"where", {{"facebookID", fbUserID_}}}},
                          [this, alive, credentials, logIn](const BackendReply& found) {
                            if (!*alive) return;
                            if (found.failed()) return call(onError_);
                            if (found.results && !found.results->empty()) {
                              // The identity has a user already: this device's own user gives way to it.
                              context_.parse.deleteUser(*userID_, [this, alive, logIn](const BackendReply&) {
                                if (!*alive) return;
                                // The log-in goes ahead even if the delete failed. With the id
                                // gone, a login that fails after this point leaves no temporary
                                // user, and the next try goes straight to the log-in.
                                isLoggedInTemp_ = false;
                                userID_.reset();
                                logIn();
                              });
                              return;
                            }
                            // The device's user becomes this identity's; the log-in then brings its whole
                            // record.
                            context_.parse.updateUser(*userID_, {{"authData", credentials["authData"]}},
                                                      [this, alive, logIn](const BackendReply& linked) {
                                                        if (!*alive) return;
                                                        if (linked.failed()) return call(onError_);
                                                        logIn();
                                                      });
                          });
}

// Needs a record with a non-empty string `objectId`; anything else fails the login before a member
// is changed. A `facebookID` in the record tells a returning identity from a first login. With
// currency 250 and that field, `serverCurrency_` becomes 250 and so does the device's balance;
// without it only `serverCurrency_` does.
void UserModule::PostLoginSteps(const BackendReply& reply) {
  if (reply.failed() || !reply.response) return call(onError_);
  const nlohmann::json& record = *reply.response;
  const auto id = record.find("objectId");
  if (id == record.end() || !id->is_string() || id->get<std::string>().empty()) return call(onError_);
  userID_ = id->get<std::string>();
  if (const auto gems = numberOf(record, "currency")) serverCurrency_ = gems;
  if (const auto tokens = numberOf(record, "tokens")) serverTokens_ = tokens;

  if (record.contains("facebookID")) {
    // Another device's record: its balances are the player's.
    if (const auto gems = numberOf(record, "currency"); gems && context_.setCurrency)
      context_.setCurrency(int(*gems));
    if (const auto tokens = numberOf(record, "tokens"); tokens && context_.setTokens)
      context_.setTokens(int(*tokens));
    return afterPromotion(record);
  }
  // This user's first Facebook login: the backend grants the gems, once per user whatever the
  // device, and the player gets them only when it did.
  auto alive = alive_;
  // The record is copied into the callback because the reply it refers to belongs to the caller. A
  // refused grant is only logged: the login goes on, and afterPromotion then writes `facebookID`,
  // so the next login takes the branch above.
  context_.parse.callFunction(
      "changeBalance",
      {{"field", "currency"},
       {"amount", kFacebookLoginGems},
       {"reason", "promotion"},
       {"promotion", "facebook_login"}},
      [this, alive, record](const BackendReply& granted) {
        if (!*alive) return;
        if (granted.failed()) {
          log::line("Facebook login: the backend gave no login gems ({})", granted.error.value_or(""));
        } else {
          if (const auto& result = granted.response->value("result", nlohmann::json()); result.is_object())
            if (const auto gems = numberOf(result, "currency")) serverCurrency_ = gems;
          if (context_.addCurrency) context_.addCurrency(kFacebookLoginGems);
          if (context_.playSound) context_.playSound("gem");
        }
        afterPromotion(record);
      });
}

// Merges the device with the backend's record and writes the result back, then reads the friends
// and the gifts, each after the one before has succeeded. A failed update or friends query fails
// the login; the promo check and the referrals run beside this chain and do not hold it up.
void UserModule::afterPromotion(const nlohmann::json& record) {
  if ((pushToken_ || onAndroid()) && context_.notificationsOn && context_.notificationsOn()) installDevice();

  // Best scores, level by level, up to the first level neither side has.
  auto local = ScoreTable::load(context_.files).value_or(ScoreTable{});
  if (const auto online = record.find("scores"); online != record.end() && online->is_array()) {
    std::vector<std::int64_t> merged = local.scores();
    // With local scores 300, 500 and online scores 400, null, 200 the result is 400, 500, 200: the
    // higher score wins, a null or negative online entry counts as absent, and the fourth level,
    // which neither side has, ends the loop.
    for (int level = 1; level <= ScoreTable::mergeLimit; ++level) {
      const std::size_t k = std::size_t(level - 1);
      const bool hasLocal = k < merged.size();
      const bool hasOnline = k < online->size() && (*online)[k].is_number_integer() && (*online)[k] >= 0;
      if (!hasLocal && !hasOnline) break;
      if (!hasOnline) continue;
      const auto theirs = (*online)[k].get<std::int64_t>();
      if (!hasLocal)
        merged.push_back(theirs);  // levels come in order, so this is the next one
      else if (merged[k] < theirs)
        merged[k] = theirs;
    }
    if (auto table = ScoreTable::fromJson(merged, "the merged scores")) {
      local = *table;
      local.save(context_.files);
    }
  }

  nlohmann::json devices = nlohmann::json::array();
  if (const auto known = record.find("devices"); known != record.end() && known->is_array())
    for (const auto& d : *known)
      if (d.is_string()) devices.push_back(d);
  if (std::find(devices.begin(), devices.end(), context_.device.deviceId) == devices.end())
    devices.push_back(context_.device.deviceId);

  nlohmann::json fields = {
      {"name", name_}, {"facebookID", fbUserID_}, {"scores", local.toJson()}, {"devices", devices}};
  if (context_.currency) fields["currency"] = context_.currency();
  if (!email_.empty()) fields["email"] = email_;
  // A balance the backend would refuse to see rise stays on the device; so does one it never told.
  if (!serverCurrency_) fields.erase("currency");
  const bool currency = mayCopy(fields, "currency", serverCurrency_);
  // Read after mayCopy and kept for the reply, because the player's balance can change while the
  // update is under way and `serverCurrency_` must record what was sent.
  const auto sentCurrency = numberOf(fields, "currency");
  auto alive = alive_;
  context_.parse.updateUser(
      *userID_, fields, [this, alive, currency, sentCurrency](const BackendReply& updated) {
        if (!*alive) return;
        if (updated.failed()) return call(onError_);
        if (currency) serverCurrency_ = sentCurrency;
        nlohmann::json ids = nlohmann::json::array();
        for (const auto& f : fbFriends_) ids.push_back(f);
        context_.parse.getUsers(
            {{"where", {{"facebookID", {{"$in", ids}}}}}}, [this, alive](const BackendReply& found) {
              if (!*alive) return;
              if (found.failed() || !found.results) return call(onError_);
              appFriends_.clear();
              for (const auto& r : *found.results) {
                if (!r.is_object() || !r.contains("objectId") || !r["objectId"].is_string()) continue;
                AppFriend f{
                    .userID = r["objectId"], .fbID = r.value("facebookID", ""), .name = r.value("name", "")};
                if (const auto s = r.find("scores"); s != r.end())
                  if (auto table = ScoreTable::fromJson(*s, "a friend's scores")) f.scores = table->scores();
                appFriends_.push_back(std::move(f));
              }
              getGiftObjects(onComplete_, onError_);
            });
      });
  checkPublishedPromo();
  ReceiveReferrals();
}

// Saving null overwrites the stored session expiry. `installId_` and `androidDeviceID_` are left
// as they are, and uninstallDevice needs no user, so a device can still be switched off after a
// logout.
void UserModule::resetIdentity() {
  isLoggedIn_ = false;
  fbUserID_.clear();
  fbSessionToken_.clear();
  fbSessionExpiry_.reset();
  userID_.reset();
  name_.clear();
  email_.clear();
  pushToken_.reset();
  fbFriends_.clear();
  appFriends_.clear();
  if (gifts_) gifts_->reset();
  context_.files.save(facebookFileName, nullptr);
}

// With a social service the identity is dropped only when the session event has the phase
// "logout"; any other phase shows the alert and leaves the player logged in. Without one there is
// nobody to ask, so the reset is immediate.
void UserModule::logout(Callback success, Callback failure) {
  if (!context_.social) {
    resetIdentity();
    return call(success);
  }
  state_ = "logout";
  onComplete_ = [this, success] {
    resetIdentity();
    call(success);
  };
  onError_ = [this, failure] {
    if (context_.alerts)
      context_.alerts->show(
          {.title = "Logout Unsuccessful",
           .message = "We were not able to log you out of facebook. Please try again later.",
           .buttons = {"Ok"}});
    call(failure);
  };
  context_.social->logout();
}

// Only stores the token; installDevice sends it later. A token passes with 1 to 256 letters and
// digits, and a refused one leaves the earlier token in place. The characters are taken as
// unsigned because std::isalnum is undefined for negative values.
void UserModule::notificationEvent(const nlohmann::json& event) {
  if (!listeningForPush_ || !event.is_object() || event.value("type", "") != "remoteRegistration") return;
  const auto token = event.find("token");
  if (token == event.end() || !token->is_string()) return;
  const auto& text = token->get_ref<const std::string&>();
  if (text.empty() || text.size() > 256 ||
      !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isalnum(c); })) {
    log::line("Push: the device's push token is out of shape; not registered");
    return;
  }
  pushToken_ = text;
}

// On Android the push service names the device first, then the backend is searched for that name:
// a row found is switched on, and only a successful search without a match creates one, so that
// the device does not collect rows. Elsewhere `pushToken_` must have arrived already.
void UserModule::installDevice() {
  if (!userID_) return;
  auto alive = alive_;
  if (onAndroid()) {
    if (!context_.pushPlayerId) return;
    context_.pushPlayerId([this, alive](std::string playerId) {
      if (!*alive || playerId.empty() || !userID_) return;
      androidDeviceID_ = playerId;
      context_.parse.getObjects(
          "AndroidInstallation", {{"where", {{"playerID", playerId}}}},
          [this, alive, playerId](const BackendReply& r) {
            if (!*alive || r.failed() || !userID_) return;
            if (r.results && !r.results->empty()) {
              const auto& first = (*r.results)[0];
              if (first.contains("objectId") && first["objectId"].is_string())
                context_.parse.updateObject("AndroidInstallation", first["objectId"].get<std::string>(),
                                            {{"isEnabled", true}});
              return;
            }
            context_.parse.createObject("AndroidInstallation",
                                        {{"userID", *userID_}, {"playerID", playerId}, {"isEnabled", true}});
          });
    });
    return;
  }
  if (!pushToken_) return;
  context_.parse.createInstallation(
      {{"deviceToken", *pushToken_}, {"deviceType", "ios"}, {"userID", *userID_}, {"channels", {"enabled"}}},
      [this, alive](const BackendReply& made) {
        if (!*alive || made.failed()) return;
        if (const auto id = made.response->value("objectId", std::string()); !id.empty()) installId_ = id;
      });
}

// The registration is switched off, not deleted: on Android through the row found by player id,
// elsewhere by changing the installation's channel from "enabled" to "disabled". `installId_` goes
// only after the backend agreed, so a failed attempt can be repeated with it.
void UserModule::uninstallDevice() {
  auto alive = alive_;
  if (onAndroid()) {
    if (!androidDeviceID_) return;  // the push service never named this device: nothing to switch off
    context_.parse.getObjects("AndroidInstallation", {{"where", {{"playerID", *androidDeviceID_}}}},
                              [this, alive](const BackendReply& r) {
                                if (!*alive || r.failed() || !r.results || r.results->empty()) return;
                                const auto& first = (*r.results)[0];
                                if (first.contains("objectId") && first["objectId"].is_string())
                                  context_.parse.updateObject("AndroidInstallation",
                                                              first["objectId"].get<std::string>(),
                                                              {{"isEnabled", false}});
                              });
    return;
  }
  if (!installId_) return;
  context_.parse.updateInstallation(*installId_, {{"channels", {"disabled"}}},
                                    [this, alive](const BackendReply& r) {
                                      if (!*alive || r.failed()) return;
                                      installId_.reset();  // the next switch-on registers the device again
                                    });
}

// Each post asks for `publish_actions` by a login of its own, even when the player is logged in. A
// player who is not goes through the whole LoginToFacebook first, with `post` as its success.
void UserModule::publish(const std::string& path, Callback success, Callback failure,
                         const nlohmann::json& parameters) {
  if (!context_.social) return call(failure);
  auto post = [this, path, success, failure, parameters] {
    state_ = "publish";
    onError_ = failure;
    onComplete_ = [this, path, success, failure, parameters] {
      // onSocialEvent emptied `state_` before calling this, so it must be set again or the answer
      // to the request would be ignored.
      state_ = "publish";
      onComplete_ = success;
      onError_ = failure;
      context_.social->request(path, "POST", parameters);
    };
    context_.social->login(context_.socialAppId, listener(), {"publish_actions"});
  };
  if (!isLoggedIn_) return LoginToFacebook(post, failure);
  post();
}

void UserModule::postToWall(Callback success, Callback failure, const nlohmann::json& parameters) {
  publish("me/feed", std::move(success), std::move(failure), parameters);
}

void UserModule::uploadPhoto(Callback success, Callback failure, const nlohmann::json& parameters) {
  publish("me/photos", std::move(success), std::move(failure), parameters);
}

void UserModule::inviteFriendsFromFacebook() {
  if (!context_.social) return;
  context_.social->showDialog("apprequests", {{"title", "Invite Friends!"},
                                              {"filters", "app_non_users"},
                                              {"message", "Download Harvora and come play with me!"}});
}

// Only a successful, empty answer clears `publishedPromo_`; a failure or a match leaves it as it
// was.
void UserModule::checkPublishedPromo() {
  if (!userID_) return;
  auto alive = alive_;
  context_.parse.getObjects("PublishedPromo", {{"where", {{"userID", *userID_}}}},
                            [this, alive](const BackendReply& r) {
                              if (!*alive || r.failed()) return;
                              if (r.results && r.results->empty()) publishedPromo_ = false;
                            });
}

// The list is replaced whole, and only when at least one entry has a string id, so an empty or
// failed answer keeps the earlier referrals.
void UserModule::ReceiveReferrals() {
  if (!userID_) return;
  auto alive = alive_;
  context_.parse.getObjects(
      "Referrals", {{"where", {{"userID", *userID_}}}}, [this, alive](const BackendReply& r) {
        if (!*alive || r.failed() || !r.results || r.results->empty()) return;
        std::vector<std::string> ids;
        for (const auto& entry : *r.results)
          if (entry.is_object() && entry.contains("objectId") && entry["objectId"].is_string())
            ids.push_back(entry["objectId"]);
        if (!ids.empty()) receivedReferrals_ = std::move(ids);
      });
}

}  // namespace hv
