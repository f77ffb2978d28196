#include "online/account.h"

#include "platform/log.h"

namespace hv {

void OfflineAccount::LoginToFacebook(Callback, Callback failure) {
  log::line("Facebook login: no social service in this game, staying offline");
  if (failure) failure();
}

void OfflineAccount::doTempParseLogin(Callback done) {
  if (done) done();
}

void OfflineAccount::getGiftObjects(Callback, Callback error) {
  if (error) error();
}

}  // namespace hv
