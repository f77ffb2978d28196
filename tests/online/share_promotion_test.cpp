// The store's share promotion against the real backend: the posted photo earns 40 gems and one
// "PublishedPromo" record, once per user, whatever device asks again.
#include "online/account.h"
#include "online/backend_share_promotion.h"
#include "online/graph_standin.h"
#include "online/test_backend.h"
#include "platform/log.h"

namespace hv {
namespace {

// Logs parse in as a new graph player and sets account to the same user. The tests answer the
// photo post themselves and read gems and records as admin, so they compare what the promotion
// reports with what the backend stored.
class SharePromotionTest : public test::OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    // The base may have skipped already, and that only ends its own SetUp.
    if (IsSkipped()) return;
    if (!test::graphUrl()) GTEST_SKIP() << test::kNoGraph;
    const auto player = test::addGraphPlayer("Pia");
    auto login = waitFor([&](auto cb) {
      return parse.loginUser(
          {{"authData", {{"facebook", {{"id", player.id}, {"access_token", player.token}}}}}}, cb);
    });
    ASSERT_FALSE(login.failed()) << *login.error;
    userId = login.response->at("objectId").get<std::string>();
    // Set by hand to match the session of parse. Without loggedIn the promotion is not offered.
    account.loggedIn = true;
    account.user = userId;
    account.promoDone = false;
  }

  BackendSharePromotion::Context context() {
    return {.account = account,
            .parse = parse,
            .imageUrl = "http://127.0.0.1/files/harvora_promo.png",
            .placeId = "123456789012345",
            .promoId = "Pr0mo12345"};
  }

  // Shares, answers the photo post as told, and waits for the outcome.
  std::optional<bool> share(BackendSharePromotion& promo, bool posted) {
    std::optional<bool> outcome;
    const std::size_t before = account.posts.size();
    promo.share([&](bool shared) { outcome = shared; });
    // Without a new post, back() could be an older one or not exist at all. ASSERT needs a
    // function that returns void, so the failure is added and the function returns early.
    if (account.posts.size() != before + 1) {
      ADD_FAILURE() << "no photo was posted";
      return outcome;
    }
    auto& post = account.posts.back();
    posted ? post.success() : post.failure();
    EXPECT_TRUE(test::pumpUntil(net, [&] { return outcome.has_value(); }));
    // Lets requests still under way finish, so that gems() and records() read the final state.
    drain();
    return outcome;
  }

  // A missing field gives -1, which cannot be mistaken for one of the expected balances.
  int gems() { return admin("GET", "users/" + userId).second.value("currency", -1); }
  nlohmann::json records() {
    auto [status, body] =
        admin("GET", "classes/PublishedPromo?" + queryText({{"where", {{"userID", userId}}}}));
    EXPECT_EQ(status, 200);
    // A body without results also reads as an empty list, so the status check is what tells a
    // failed read from a user without records.
    return body.is_object() ? body.value("results", nlohmann::json::array()) : nlohmann::json::array();
  }

  log::Capture logs;
  RecordingAccount account;
  std::string userId;
};

TEST_F(SharePromotionTest, ThePostedPhotoEarnsFortyGemsAndOneRecordOnce) {
  ASSERT_EQ(gems(), 20);
  BackendSharePromotion promo(context());
  EXPECT_TRUE(promo.isOffered());
  // share() gives an optional, so a missing outcome equals neither true nor false and fails the
  // check.
  EXPECT_EQ(share(promo, true), true);
  ASSERT_EQ(account.posts.size(), 1u);
  EXPECT_EQ(account.posts[0].kind, "photo");
  EXPECT_EQ(account.posts[0].parameters, (nlohmann::json{{"url", "http://127.0.0.1/files/harvora_promo.png"},
                                                         {"place", "123456789012345"},
                                                         {"message", SharePromotion::kMessage}}));
  // The 20 of a new player and the 40 earned.
  EXPECT_EQ(gems(), 60);
  auto stored = records();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].value("promo_id", ""), "Pr0mo12345");
  EXPECT_FALSE(promo.isOffered()) << "not offered again in this run";
  EXPECT_EQ(account.promoChecks, 1) << "the account reads the record again";

  // Another device (or the account not knowing yet) asks again: the backend gives nothing more.
  BackendSharePromotion again(context());
  ASSERT_TRUE(again.isOffered());
  // The photo is posted this time too, yet the outcome is false because the backend refuses a
  // second reward.
  EXPECT_EQ(share(again, true), false);
  EXPECT_EQ(gems(), 60);
  EXPECT_EQ(records().size(), 1u);
  EXPECT_FALSE(again.isOffered()) << "the backend said it was given: not offered again";
}

TEST_F(SharePromotionTest, APhotoThatWasNotPostedEarnsNothingAndTheOfferStays) {
  BackendSharePromotion promo(context());
  EXPECT_EQ(share(promo, false), false);
  EXPECT_EQ(gems(), 20);
  EXPECT_TRUE(records().empty());
  // A failed post keeps the offer open, unlike the backend's refusal in the test before.
  EXPECT_TRUE(promo.isOffered());
  EXPECT_EQ(share(promo, true), true) << "it can be tried again";
  EXPECT_EQ(gems(), 60);
}

TEST_F(SharePromotionTest, IsNotOfferedWithoutTheFacebookLoginOrItsSettings) {
  // Logged in, but placeId and promoId are missing.
  EXPECT_FALSE(BackendSharePromotion({.account = account, .parse = parse, .imageUrl = "x"}).isOffered());
  account.loggedIn = false;
  BackendSharePromotion promo(context());
  EXPECT_FALSE(promo.isOffered());
  std::optional<bool> outcome;
  promo.share([&](bool shared) { outcome = shared; });
  // net is not pumped here, so share() must have answered before it returned.
  EXPECT_EQ(outcome, false);
  EXPECT_TRUE(account.posts.empty());
}

}  // namespace
}  // namespace hv
