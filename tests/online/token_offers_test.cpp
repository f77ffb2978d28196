// The backend's side of "OFFERS": tokens are traded for what they buy in one step, never below
// what the player holds, and only for the offers the game has.
#include "online/test_backend.h"

namespace hv {
namespace {

class TokenOffersTest : public test::OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    if (IsSkipped()) return;
    id = signUp(parse);
    ASSERT_FALSE(id.empty());
  }
  BackendReply buy(ParseClient& client, const nlohmann::json& params) {
    return waitFor([&](auto cb) { return client.callFunction("buyOffer", params, cb); });
  }
  nlohmann::json record() { return admin("GET", "users/" + id).second; }
  std::string id;
};

TEST_F(TokenOffersTest, TokensBuyGemsAndLivesOnceAndNeverBeyondTheBalance) {
  // Tokens come from referrals, which the backend credits; here the master key stands in.
  ASSERT_EQ(admin("PUT", "users/" + id, {{"tokens", 5}}).first, 200);
  auto medium = buy(parse, {{"offer", "gems100"}});
  ASSERT_FALSE(medium.failed()) << *medium.error;
  EXPECT_EQ(medium.response->at("result"), (nlohmann::json{{"tokens", 3}, {"currency", 120}}));
  auto lives = buy(parse, {{"offer", "maxLives"}});
  ASSERT_FALSE(lives.failed()) << *lives.error;
  EXPECT_EQ(lives.response->at("result"), (nlohmann::json{{"tokens", 0}, {"currency", 120}}));
  EXPECT_TRUE(buy(parse, {{"offer", "gems40"}}).failed()) << "no tokens left";
  EXPECT_EQ(record()["tokens"], 0);
  EXPECT_EQ(record()["currency"], 120);
}

TEST_F(TokenOffersTest, RefusesOffersTheGameDoesNotHaveAndPlayersNotLoggedIn) {
  ASSERT_EQ(admin("PUT", "users/" + id, {{"tokens", 5}}).first, 200);
  for (const nlohmann::json& params :
       {nlohmann::json{{"offer", "gems9999"}}, nlohmann::json{{"offer", "constructor"}},
        nlohmann::json{{"offer", "__proto__"}}, nlohmann::json{{"offer", 3}}, nlohmann::json::object()})
    EXPECT_TRUE(buy(parse, params).failed()) << params.dump();
  ParseClient anonymous(net);
  ASSERT_TRUE(anonymous.init(settings()));
  EXPECT_TRUE(buy(anonymous, {{"offer", "gems40"}}).failed());
  EXPECT_EQ(record()["tokens"], 5);
  EXPECT_EQ(record()["currency"], 20);
}

}  // namespace
}  // namespace hv
