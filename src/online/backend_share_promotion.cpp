/*
 * Runs a share as a chain of backend calls: the photo post, then the gem grant, then the record of
 * the post. Each step starts in the success callback of the one before it. A chain that ends while
 * the object lives ends in finish, which frees the object for another try and reports the outcome.
 * The callbacks hold their own copy of the alive flag, which the destructor clears, so a late
 * answer returns before it touches a destroyed object.
 */
#include "online/backend_share_promotion.h"

#include <nlohmann/json.hpp>

#include "online/account.h"
#include "online/parse_client.h"
#include "platform/log.h"

namespace hv {
namespace {

// The backend's answer when the promotion was given to this user before.
constexpr long kDuplicateValue = 137;

}  // namespace

BackendSharePromotion::BackendSharePromotion(Context context) : context_(std::move(context)) {}

BackendSharePromotion::~BackendSharePromotion() {
  *alive_ = false;
}

bool BackendSharePromotion::isOffered() const {
  // given_ closes the offer at once in this run, whatever the account's own flag still says.
  return !given_ && !context_.imageUrl.empty() && !context_.promoId.empty() &&
         context_.account.isLoggedIn() && !context_.account.publishedPromo();
}

void BackendSharePromotion::share(std::function<void(bool shared)> done) {
  // A second call during a running share gets false at once and leaves the first one undisturbed.
  if (sharing_ || !isOffered()) {
    if (done) done(false);
    return;
  }
  sharing_ = true;
  auto alive = alive_;
  context_.account.uploadPhoto(
      [this, alive, done] {
        if (*alive) grant(done);
      },
      [this, alive, done] {
        if (!*alive) return;
        log::line("Share promotion: the photo was not posted");
        finish(done, false, false);
      },
      {{"url", context_.imageUrl}, {"place", context_.placeId}, {"message", kMessage}});
}

void BackendSharePromotion::grant(std::function<void(bool)> done) {
  const auto user = context_.account.userID();
  if (!user) {
    finish(done, false, false);
    return;
  }
  // The gems first: the backend gives them once per user, so a record written before them could
  // stand for gems that never came.
  auto alive = alive_;
  const nlohmann::json change = {
      {"field", "currency"}, {"amount", kGems}, {"reason", "promotion"}, {"promotion", "share"}};
  context_.parse.callFunction(
      "changeBalance", change, [this, alive, done, user](const BackendReply& granted) {
        if (!*alive) return;
        if (granted.failed()) {
          // Code 137 reports shared = false, so the caller adds no gems a second time, yet given =
          // true ends the offer. After other failures given_ stays as it was and the share can be
          // tried again.
          const bool before = granted.code == kDuplicateValue;
          log::line("Share promotion: the backend did not grant the gems ({})",
                    before ? "given before" : granted.error.value_or("no answer"));
          finish(done, false, before);
          return;
        }
        context_.parse.createObject("PublishedPromo", {{"userID", *user}, {"promo_id", context_.promoId}},
                                    [this, alive, done](const BackendReply& made) {
                                      if (!*alive) return;
                                      if (made.failed())
                                        log::line("Share promotion: the record was not written ({})",
                                                  made.error.value_or("no answer"));
                                      // The gems are granted by now, so a failed record still
                                      // counts as shared.
                                      finish(done, true, true);
                                    });
      });
}

void BackendSharePromotion::finish(std::function<void(bool)> done, bool shared, bool given) {
  // Cleared before done runs, so the callback already sees the object idle.
  sharing_ = false;
  if (given) {
    given_ = true;
    context_.account.checkPublishedPromo();
  }
  if (done) done(shared);
}

}  // namespace hv
