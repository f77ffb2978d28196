#pragma once
// The one-time share promotion of the gem store: a photo of the game posted on the player's wall
// earns 40 gems once per backend user. The online account offers it; without one it is never
// offered.
#include <functional>

namespace hv {

class SharePromotion {
 public:
  static constexpr int kGems = 40;
  static constexpr const char* kMessage =
      "Download Harvora for FREE on your mobile device and Dodar away Rororos with me!";

  virtual ~SharePromotion() = default;
  // Logged in with Facebook, and no promotion published for this user yet.
  virtual bool isOffered() const = 0;
  // Posts the photo with kMessage, then records the promotion for the user; `done` hears true only
  // when both succeeded (then isOffered() is false from now on).
  virtual void share(std::function<void(bool shared)> done) = 0;
};

}  // namespace hv
