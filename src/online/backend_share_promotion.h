#pragma once
// The share promotion on the backend: the photo goes on the player's wall through the account,
// then the backend grants the 40 gems (its "share" promotion, given once per user whatever the
// device) and the "PublishedPromo" record notes the post.
//
//   BackendSharePromotion promo({.account = user, .parse = parse, .imageUrl = ..., .placeId = ...,
//                                .promoId = ...});
//   if (promo.isOffered()) promo.share([](bool shared) { if (shared) /* 40 gems to the player */; });
//
// Without the image address or the promotion's id in the settings it is never offered.
#include <functional>
#include <memory>
#include <string>

#include "online/share_promotion.h"

namespace hv {

class Account;
class ParseClient;

class BackendSharePromotion final : public SharePromotion {
 public:
  struct Context {
    Account& account;
    ParseClient& parse;  // logged in as the account's user
    std::string imageUrl;
    std::string placeId;
    std::string promoId;
  };
  explicit BackendSharePromotion(Context context);
  ~BackendSharePromotion() override;

  bool isOffered() const override;
  void share(std::function<void(bool shared)> done) override;
  bool isSharing() const { return sharing_; }

 private:
  void grant(std::function<void(bool)> done);
  void finish(std::function<void(bool)> done, bool shared, bool given);

  Context context_;
  bool given_ = false;  // granted, or found granted already, in this run
  bool sharing_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace hv
