/*
 * Answers account requests without any backend, by running the fitting callback before the call
 * returns. Callers must therefore be ready for the answer before they ask. Empty callbacks are
 * skipped.
 */
#include "online/account.h"

#include "platform/log.h"

namespace hv {

void OfflineAccount::LoginToFacebook(Callback, Callback failure) {
  log::line("Facebook login: no social service in this game, staying offline");
  if (failure) failure();
}

// Calls back although no login took place; isLoggedInTemp still answers false afterwards, so done
// alone does not mean success.
void OfflineAccount::doTempParseLogin(Callback done) {
  if (done) done();
}

void OfflineAccount::getGiftObjects(Callback, Callback error) {
  if (error) error();
}

void OfflineAccount::logout(Callback success, Callback) {
  if (success) success();  // nobody is logged in: there is nothing to undo
}

void OfflineAccount::postToWall(Callback, Callback failure, const nlohmann::json&) {
  log::line("Facebook post: no social service in this game");
  if (failure) failure();
}

void OfflineAccount::uploadPhoto(Callback, Callback failure, const nlohmann::json&) {
  log::line("Facebook photo: no social service in this game");
  if (failure) failure();
}

void OfflineAccount::inviteFriendsFromFacebook() {
  log::line("Invite friends: no social service in this game");
}

}  // namespace hv
