// No player can read or change another's data on the real backend, and no balance rises without
// a reason the backend checks.
#include "online/graph_standin.h"
#include "online/test_backend.h"

namespace hv {
namespace {

// Gives each test three signed-up players and one client without a session, all on the same net.
// The tests send a request as one of them through as(), then often read the record as admin, since
// a refused reply alone does not show that the stored data stayed as it was.
class BackendSecurityTest : public test::OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    // A skip in the base SetUp only returns from that function. Without this check the sign-ups
    // would run although the test is already skipped.
    if (IsSkipped()) return;
    for (auto* c : {&alice, &bob, &carol, &anonymous}) ASSERT_TRUE(c->init(settings()));
    // The braces around 100 make an array with one element, which is what the test of the public
    // fields compares with.
    a = signUp(alice, {{"name", "Alice"}, {"scores", {100}}, {"facebookID", test::uniqueName("fa")}});
    b = signUp(bob, {{"name", "Bob"}, {"email", test::uniqueName("bob") + "@example.com"}});
    c = signUp(carol);
  }

  // Sends one request as the given player and returns its reply. It waits for the reply, so the
  // requests of a test run one after the other and the lambdas may capture locals by reference.
  BackendReply as(ParseClient& who,
                  const std::function<RequestId(ParseClient&, ParseClient::Callback)>& send) {
    return waitFor([&](auto cb) { return send(who, cb); });
  }

  // The clients are built on the net of the base class, which exists before these members and
  // outlives them.
  ParseClient alice{net}, bob{net}, carol{net}, anonymous{net};
  std::string a, b, c;
};

TEST_F(BackendSecurityTest, OthersSeeOnlyThePublicFieldsOfAUserAndCannotChangeOrDeleteIt) {
  auto seen = as(bob, [&](ParseClient& p, auto cb) {
    return p.getUsers({{"where", {{"objectId", a}}}}, cb);
  });
  // Fatal, because at(0) throws on an empty result. The query itself succeeds for a stranger; what
  // is held back are single fields.
  ASSERT_EQ(seen.results->size(), 1u);
  const auto& record = seen.results->at(0);
  EXPECT_EQ(record["name"], "Alice");
  EXPECT_EQ(record["scores"], (nlohmann::json{100}));
  EXPECT_TRUE(record.contains("facebookID"));
  for (const char* hidden : {"username", "currency", "tokens", "email", "devices", "authData"})
    EXPECT_FALSE(record.contains(hidden)) << hidden;

  // The counterpart to the hidden fields: the same kind of query on Bob's own record does show
  // currency, so its absence above comes from who is asking.
  auto own = as(bob, [&](ParseClient& p, auto cb) { return p.getUsers({{"where", {{"objectId", b}}}}, cb); });
  EXPECT_TRUE(own.results->at(0).contains("currency")) << "a user sees all of their own record";

  auto changed = as(bob, [&](ParseClient& p, auto cb) { return p.updateUser(a, {{"name", "Mallory"}}, cb); });
  EXPECT_TRUE(changed.failed());
  auto removed = as(bob, [&](ParseClient& p, auto cb) { return p.deleteUser(a, cb); });
  EXPECT_TRUE(removed.failed());
  // Shows that both refused requests left the record alone: it still exists, and its name is still
  // Alice.
  EXPECT_EQ(admin("GET", "users/" + a).second["name"], "Alice");
  auto unlocked = as(alice, [&](ParseClient& p, auto cb) {
    // "*" stands for everybody in a Parse ACL. The owner herself is refused here, although she may
    // otherwise change her own record.
    return p.updateUser(a, {{"ACL", {{"*", {{"read", true}, {"write", true}}}}}}, cb);
  });
  EXPECT_TRUE(unlocked.failed()) << "a user cannot open their record to everyone";
}

TEST_F(BackendSecurityTest, AGiftIsSeenAndChangedOnlyByItsTwoPlayers) {
  auto made = as(bob, [&](ParseClient& p, auto cb) {
    return p.createObject(
        "Gifts", {{"status", "sent"}, {"from", b}, {"to", c}, {"expirationTime", 1}, {"seed", 7}}, cb);
  });
  ASSERT_FALSE(made.failed()) << *made.error;
  const auto id = made.response->at("objectId").get<std::string>();

  auto found = as(alice, [&](ParseClient& p, auto cb) {
    return p.getObjects("Gifts", {{"where", {{"to", c}}}}, cb);
  });
  ASSERT_FALSE(found.failed());
  // For a signed-in stranger the query succeeds but finds nothing, whereas the client without a
  // session is refused outright further down.
  EXPECT_TRUE(found.results->empty());
  EXPECT_TRUE(as(alice, [&](ParseClient& p, auto cb) {
                return p.updateObject("Gifts", id, {{"seed", 99}}, cb);
              }).failed());
  EXPECT_TRUE(as(alice, [&](ParseClient& p, auto cb) { return p.deleteObject("Gifts", id, cb); }).failed());
  EXPECT_TRUE(as(anonymous, [&](ParseClient& p, auto cb) { return p.getObjects("Gifts", {}, cb); }).failed());

  auto theirs = as(carol, [&](ParseClient& p, auto cb) {
    // The same query that came back empty for Alice finds the gift for its receiver, so the empty
    // result was a matter of rights and not of a wrong filter.
    return p.getObjects("Gifts", {{"where", {{"to", c}}}}, cb);
  });
  EXPECT_EQ(theirs.results->size(), 1u);
  EXPECT_TRUE(as(carol,
                 [&](ParseClient& p, auto cb) {
                   // This runs while the gift is still uncollected, so the refusal is about the
                   // way of changing the status and not about a gift already used up. The call of
                   // collectGift after it succeeds for the same player.
                   return p.updateObject("Gifts", id, {{"status", "received"}}, cb);
                 })
                  .failed())
      << "a gift is collected through collectGift alone";
  EXPECT_FALSE(as(carol, [&](ParseClient& p, auto cb) {
                 return p.callFunction("collectGift", {{"gift", id}, {"key", std::string(32, 'c')}}, cb);
               }).failed());
  EXPECT_TRUE(as(carol,
                 [&](ParseClient& p, auto cb) {
                   return p.updateObject("Gifts", id, {{"to", a}}, cb);
                 })
                  .failed())
      << "a gift keeps its players";
  auto forged = as(alice, [&](ParseClient& p, auto cb) {
    // Alice is neither from nor to in this gift, unlike Bob above, who sent his own.
    return p.createObject("Gifts", {{"status", "sent"}, {"from", b}, {"to", c}}, cb);
  });
  EXPECT_TRUE(forged.failed()) << "nobody makes a gift between two other players";
}

TEST_F(BackendSecurityTest, PurchasesAreTheBuyersAloneAndNoClientListsThem) {
  auto made = as(bob, [&](ParseClient& p, auto cb) {
    return p.createObject("Transactions",
                          {{"productId", "x.pack1"}, {"deviceId", "d"}, {"device", "1"}, {"verified", true}},
                          cb);
  });
  ASSERT_FALSE(made.failed()) << *made.error;
  const auto id = made.response->at("objectId").get<std::string>();
  // Only this link names Bob as the buyer; the record was created without a user.
  EXPECT_FALSE(as(bob, [&](ParseClient& p, auto cb) {
                 return p.linkObject("Transactions", id, "user", "_User", b, cb);
               }).failed());

  // Bob is in the list on purpose: even the buyer cannot query the class.
  for (auto* who : {&anonymous, &alice, &bob}) {
    EXPECT_TRUE(
        as(*who, [&](ParseClient& p, auto cb) { return p.getObjects("Transactions", {}, cb); }).failed());
  }
  EXPECT_TRUE(as(alice, [&](ParseClient& p, auto cb) {
                // The record already points at Bob. If Alice could point it at herself, she could
                // claim his purchase.
                return p.linkObject("Transactions", id, "user", "_User", a, cb);
              }).failed());
  EXPECT_TRUE(
      as(alice, [&](ParseClient& p, auto cb) { return p.deleteObject("Transactions", id, cb); }).failed());
  // The link must have survived both of Alice's attempts, and the record must still be there.
  EXPECT_EQ(admin("GET", "classes/Transactions/" + id).second["user"]["objectId"], b);
}

TEST_F(BackendSecurityTest, ABalanceRisesOnlyForAReasonTheBackendChecks) {
  auto forged = as(alice, [&](ParseClient& p, auto cb) {
    return p.updateUser(a, {{"currency", 100000}}, cb);
  });
  EXPECT_TRUE(forged.failed());
  EXPECT_TRUE(as(alice, [&](ParseClient& p, auto cb) {
                return p.updateUser(a, {{"tokens", 50}}, cb);
              }).failed());
  // 20 is the balance of a new player, so neither refused update left a trace in currency.
  EXPECT_EQ(admin("GET", "users/" + a).second["currency"], 20);

  // A sign-up never starts above a new player's gems.
  ParseClient rich(net);
  ASSERT_TRUE(rich.init(settings()));
  // The sign-up is not refused, but the amounts it asks for are not taken over: currency comes out
  // as 20 instead of 99999 and tokens as 0 instead of 500.
  const auto r = signUp(rich, {{"currency", 99999}, {"tokens", 500}});
  EXPECT_EQ(admin("GET", "users/" + r).second["currency"], 20);
  EXPECT_EQ(admin("GET", "users/" + r).second["tokens"], 0);

  // Calls changeBalance as the given player. The inner lambda may refer to params because as()
  // returns only after the reply has come.
  const auto change = [&](ParseClient& who, nlohmann::json params) {
    return as(who, [&](ParseClient& p, auto cb) { return p.callFunction("changeBalance", params, cb); });
  };
  EXPECT_TRUE(change(alice, {{"field", "currency"}, {"amount", 40}, {"reason", "gift"}}).failed());
  // "spend" does not cover a positive amount; near the end of the test the same reason with -17 is
  // accepted.
  EXPECT_TRUE(change(alice, {{"field", "currency"}, {"amount", 40}, {"reason", "spend"}}).failed());
  EXPECT_TRUE(change(anonymous,
                     {{"field", "currency"}, {"amount", 40}, {"reason", "promotion"}, {"promotion", "share"}})
                  .failed());
  // Kept in one place so that Alice and the Facebook player send exactly the same request, and
  // only the login makes the difference.
  const nlohmann::json share = {
      {"field", "currency"}, {"amount", 40}, {"reason", "promotion"}, {"promotion", "share"}};
  EXPECT_TRUE(change(alice, share).failed()) << "promotions need the Facebook login";
  ParseClient facebook(net);
  ASSERT_TRUE(facebook.init(settings()));
  ASSERT_TRUE(test::graphUrl()) << test::kNoGraph;
  const auto player = test::addGraphPlayer("Fay");
  // Only a token the graph issued for that id logs in.
  for (const std::string& forged : {"test-" + player.id, std::string(48, 'a')}) {
    auto refused = as(facebook, [&](ParseClient& p, auto cb) {
      return p.loginUser({{"authData", {{"facebook", {{"id", player.id}, {"access_token", forged}}}}}}, cb);
    });
    EXPECT_TRUE(refused.failed()) << forged;
  }
  const auto other = test::addGraphPlayer("Gus");
  // The token of Gus is a real one but belongs to another id, so the backend has to compare the
  // two and not merely ask whether the token is valid.
  auto wrongId = as(facebook, [&](ParseClient& p, auto cb) {
    return p.loginUser({{"authData", {{"facebook", {{"id", player.id}, {"access_token", other.token}}}}}},
                       cb);
  });
  EXPECT_TRUE(wrongId.failed()) << "another player's token";
  auto linked = as(facebook, [&](ParseClient& p, auto cb) {
    return p.loginUser({{"authData", {{"facebook", {{"id", player.id}, {"access_token", player.token}}}}}},
                       cb);
  });
  ASSERT_FALSE(linked.failed()) << *linked.error;
  auto promo = change(facebook, share);
  ASSERT_FALSE(promo.failed()) << *promo.error;
  // The player starts with 20 and the promotion adds 40, which makes 60. The reply carries the new
  // balance, not the amount added.
  EXPECT_EQ(promo.response->at("result"), (nlohmann::json{{"currency", 60}}));
  EXPECT_TRUE(change(facebook, share).failed()) << "a promotion is given once";
  EXPECT_TRUE(
      change(
          facebook,
          {{"field", "currency"}, {"amount", 400}, {"reason", "promotion"}, {"promotion", "facebook_login"}})
          .failed());

  // A purchase is credited once, to its buyer, with the pack's gems.
  auto made = as(bob, [&](ParseClient& p, auto cb) {
    return p.createObject("Transactions",
                          {{"productId", "x.pack3"}, {"deviceId", "d"}, {"device", "1"}, {"verified", true}},
                          cb);
  });
  const auto id = made.response->at("objectId").get<std::string>();
  // Names Bob as the buyer before anyone asks for the credit, so that Alice's attempt meets a
  // purchase that belongs to someone else.
  as(bob, [&](ParseClient& p, auto cb) { return p.linkObject("Transactions", id, "user", "_User", b, cb); });
  EXPECT_TRUE(change(alice, {{"field", "currency"}, {"reason", "purchase"}, {"transaction", id}}).failed())
      << "not Alice's purchase";
  // Even the buyer may not name an amount of his own. The refused call does not use up the
  // purchase, as the next one still succeeds.
  EXPECT_TRUE(
      change(bob, {{"field", "currency"}, {"amount", 9999}, {"reason", "purchase"}, {"transaction", id}})
          .failed());
  auto credited = change(bob, {{"field", "currency"}, {"reason", "purchase"}, {"transaction", id}});
  // No amount was sent; the gems follow from the product. Bob had 20 and now has 270, so x.pack3
  // is worth 250.
  EXPECT_EQ(credited.response->at("result"), (nlohmann::json{{"currency", 270}}));
  EXPECT_TRUE(change(bob, {{"field", "currency"}, {"reason", "purchase"}, {"transaction", id}}).failed());
  EXPECT_TRUE(as(bob,
                 [&](ParseClient& p, auto cb) {
                   return p.createObject("Transactions",
                                         {{"productId", "x.pack4"}, {"verified", true}, {"credited", false}},
                                         cb);
                 })
                  .failed())
      << "the credited mark is the backend's";

  auto spent = change(bob, {{"field", "currency"}, {"amount", -17}, {"reason", "spend"}});
  // 270 less 17 leaves 253.
  EXPECT_EQ(spent.response->at("result"), (nlohmann::json{{"currency", 253}}));
  EXPECT_FALSE(as(bob,
                  [&](ParseClient& p, auto cb) {
                    // 200 is below the 253 Bob holds, so the plain update goes through. The same
                    // update was refused for Alice when it raised her balance.
                    return p.updateUser(b, {{"currency", 200}}, cb);
                  })
                   .failed())
      << "spending needs no reason";
}

TEST_F(BackendSecurityTest, CrashReportsAndClassesAreWriteOnly) {
  EXPECT_TRUE(as(anonymous, [&](ParseClient& p, auto cb) {
                return p.createObject("Cheats", {{"x", 1}}, cb);
              }).failed());
  // A report can be sent without a session, so a crash before any login can be recorded too.
  auto report = as(anonymous, [&](ParseClient& p, auto cb) {
    return p.createObject("Exceptions", {{"message", "boom"}}, cb);
  });
  ASSERT_FALSE(report.failed()) << *report.error;
  const auto id = report.response->at("objectId").get<std::string>();
  // Being signed in does not help: Alice cannot read the reports either.
  EXPECT_TRUE(
      as(alice, [&](ParseClient& p, auto cb) { return p.getObjects("Exceptions", {}, cb); }).failed());
  EXPECT_TRUE(as(anonymous, [&](ParseClient& p, auto cb) {
                // The client that sent the report can neither change nor delete it afterwards.
                return p.updateObject("Exceptions", id, {{"message", "x"}}, cb);
              }).failed());
  EXPECT_TRUE(
      as(anonymous, [&](ParseClient& p, auto cb) { return p.deleteObject("Exceptions", id, cb); }).failed());
  EXPECT_TRUE(as(anonymous, [&](ParseClient& p, auto cb) {
                // Version can be queried by a client without a session, as parse_client_test.cpp
                // does, but not added to.
                return p.createObject("Version", {{"version", "9.9.9"}}, cb);
              }).failed());
}

}  // namespace
}  // namespace hv
