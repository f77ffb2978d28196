// Gifts and requests between two Facebook players, against the real backend: giving, asking,
// answering, collecting (once, even from two devices at the same moment), the 12 hours a request
// stands, the seed the backend takes, and the journal that keeps a collected gift until it is
// granted.
#include "online/gift_players.h"
#include "online/user_module.h"
#include "player/player_module.h"

namespace hv {
namespace {

// Plays out gift exchanges between clients that share one net and one test backend, then compares
// three views: the service's own lists, the stored row read with admin rights, and the log of
// pushes. An action only queues requests, so the order is act, settle, then check; settling pumps
// the net until that player's queue is empty. Lists change on the other side only after that
// player loads again. The account test puts real player records and UserModule on top of the same
// path, and the two GiftKinds tests need no backend.
std::vector<nlohmann::json> readJsonLines(const std::string& file) {
  std::vector<nlohmann::json> lines;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    // A line that does not parse is left out, so a log read while its last line is half written
    // still gives the complete ones. A file that cannot be opened gives an empty list.
    if (auto v = readJson(line).value) lines.push_back(*v);
  }
  return lines;
}

class GiftServiceTest : public test::OnlineTest {
 protected:
  void SetUp() override {
    test::OnlineTest::SetUp();
    // A skip in the base SetUp returns from that function only, so it has to be asked for here;
    // without this the players would be built with no backend to talk to.
    if (IsSkipped()) return;
    if (!test::graphUrl()) GTEST_SKIP() << test::kNoGraph;
    ann = std::make_unique<test::GiftPlayer>(net, settings(), "Ann");
    bob = std::make_unique<test::GiftPlayer>(net, settings(), "Bob");
    test::logInWithFacebook(net, *ann);
    test::logInWithFacebook(net, *bob);
  }

  void settle(test::GiftPlayer& p) {
    // ASSERT_TRUE leaves only this helper. A wait that times out marks the test as failed, but the
    // caller's next lines still run.
    ASSERT_TRUE(test::pumpUntil(net, [&] { return p.parse.requestQueue().empty(); }));
  }
  // Loads the player's gifts; false when the load failed.
  bool load(test::GiftPlayer& p) {
    int done = 0, failed = 0;
    // Both callbacks write to locals of this function, so they must not run after it returns.
    p.gifts->getGiftObjects([&] { ++done; }, [&] { ++failed; });
    EXPECT_TRUE(test::pumpUntil(net, [&] { return done + failed > 0; }));
    // A load can start more requests, such as deleting an expired request, and those have to
    // finish before a test looks at the stored rows. Since the counters are read after this, a
    // callback that came twice would also make the load count as failed.
    settle(p);
    return done == 1 && failed == 0;
  }
  nlohmann::json stored(const std::string& id) { return admin("GET", "classes/Gifts/" + id).second; }
  std::vector<std::string> pushesTo(const std::string& userID) {
    std::vector<std::string> alerts;
    // The line is copied on purpose: operator[] on a non-const json adds a null for a missing key,
    // so an entry without a userID simply does not match. On a const value the same lookup would
    // be undefined.
    for (auto line : readJsonLines(backend->pushLog()))
      if (line["where"]["userID"] == userID) alerts.push_back(line["data"]["alert"]);
    return alerts;
  }
  // The push log is filled apart from the client's queue, so a settled queue does not mean that
  // the push is there yet. The wait ends at count or more; callers then compare the whole list,
  // which also shows a push too many that has already arrived.
  void waitForPushes(const std::string& userID, std::size_t count) {
    EXPECT_TRUE(test::pumpUntil(
        net, [&] { return pushesTo(userID).size() >= count; }, 5000));
  }

  // As members of the derived class these are destroyed before the base's, so the players go
  // before the net they were built on.
  std::unique_ptr<test::GiftPlayer> ann, bob;
};

TEST_F(GiftServiceTest, AGiftSentIsListedForTheFriendAndCollectedOnce) {
  ASSERT_TRUE(load(*ann));
  // Fixes the seed the next gift carries, so that 77 can be followed from Ann's service through
  // the backend to Bob's grant.
  ann->nextSeed = 77;
  ann->gifts->sendGiftToFriend(bob->userID);
  settle(*ann);
  ASSERT_EQ(ann->gifts->sentGifts().size(), 1u);
  const SentGift sent = ann->gifts->sentGifts()[0];
  EXPECT_EQ(sent.status, "sent");
  EXPECT_EQ(sent.to, bob->userID);
  // 43200 seconds are 12 * 60 * 60, counted from the sender's own clock, which a test moves by
  // hand.
  EXPECT_EQ(sent.expirationTime, ann->clock.now() + 43200);
  waitForPushes(bob->userID, 1);
  EXPECT_EQ(pushesTo(bob->userID), (std::vector<std::string>{"Ann sent you a gift!"}));

  // Sent a second time at once: nothing more goes.
  ann->gifts->sendGiftToFriend(bob->userID);
  settle(*ann);
  // Counted on the backend, since Ann's list alone could hide a second object.
  EXPECT_EQ(admin("GET", "classes/Gifts?where=" + nlohmann::json{{"from", ann->userID}}.dump())
                .second["results"]
                .size(),
            1u);

  ASSERT_TRUE(load(*bob));
  EXPECT_TRUE(bob->gifts->newMail());
  ASSERT_EQ(bob->gifts->receivedGifts().size(), 1u);
  // A copy, because collecting and loading change the list while the id and the seed are still
  // needed below.
  const ReceivedGift gift = bob->gifts->receivedGifts()[0];
  EXPECT_EQ(gift.status, "sent");
  EXPECT_EQ(gift.from, ann->userID);
  EXPECT_EQ(gift.seed, 77);

  int done = 0;
  bob->gifts->collectGift(gift.id, [&] { ++done; });
  // Checked before the net is pumped: the status changes within the call itself, ahead of the
  // backend's answer.
  EXPECT_EQ(bob->gifts->receivedGifts()[0].status, "retrieving");
  settle(*bob);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(bob->gifts->receivedGifts()[0].status, "received");
  ASSERT_EQ(bob->granted.size(), 1u);
  EXPECT_EQ(bob->granted[0].second, 77);
  EXPECT_EQ(stored(gift.id)["status"], "received");
  EXPECT_TRUE(bob->gifts->journalIds().empty());

  // Collected again, from the list of a later load: the backend says no, nothing more is granted.
  ASSERT_TRUE(load(*bob));
  // Uses the same counter as the first collection, so done staying at 1 shows that a refused
  // collection does not call back.
  bob->gifts->collectGift(gift.id, [&] { ++done; });
  settle(*bob);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(bob->granted.size(), 1u);
  EXPECT_TRUE(bob->gifts->journalIds().empty());
}

TEST_F(GiftServiceTest, ARequestIsAnsweredWithTheSameObjectAndStandsTwelveHours) {
  ASSERT_TRUE(load(*bob));
  bob->clock.set(1'900'036'000);  // "10:00"
  bob->gifts->sendRequestToFriend(ann->userID);
  settle(*bob);
  // The asker is the receiver. The request already has the direction of the gift it may become, so
  // it stands in Bob's received list and, further down, in Ann's sent list.
  ASSERT_EQ(bob->gifts->receivedGifts().size(), 1u);
  const ReceivedGift request = bob->gifts->receivedGifts()[0];
  EXPECT_EQ(request.status, "request");
  EXPECT_EQ(request.expirationTime, 1'900'036'000 + 43200);  // "22:00"
  EXPECT_FALSE(stored(request.id).contains("seed"));
  waitForPushes(ann->userID, 1);
  EXPECT_EQ(pushesTo(ann->userID),
            (std::vector<std::string>{"Bob needs your help! Would you like to send Bob a gift?"}));

  // Not again before 22:00.
  bob->clock.set(1'900'036'000 + 43199);
  bob->gifts->sendRequestToFriend(ann->userID);
  settle(*bob);
  EXPECT_EQ(bob->gifts->receivedGifts().size(), 1u);

  // Ann answers: the request becomes the gift, with a seed.
  ASSERT_TRUE(load(*ann));
  ASSERT_EQ(ann->gifts->sentGifts().size(), 1u);
  EXPECT_EQ(ann->gifts->sentGifts()[0].status, "request");
  // 4000 seconds after the request. The answer starts a new 12 hours from Ann's clock, so the end
  // moves from 1'900'079'200 to 1'900'083'200.
  ann->clock.set(1'900'040'000);
  ann->nextSeed = 19;
  ann->gifts->sendGiftToFriend(bob->userID);
  settle(*ann);
  EXPECT_EQ(ann->gifts->sentGifts()[0].status, "sent");
  EXPECT_EQ(stored(request.id)["status"], "sent");
  EXPECT_EQ(stored(request.id)["seed"], 19);
  EXPECT_EQ(stored(request.id)["expirationTime"], 1'900'040'000 + 43200);
  ASSERT_TRUE(load(*bob));
  ASSERT_EQ(bob->gifts->receivedGifts().size(), 1u);
  EXPECT_EQ(bob->gifts->receivedGifts()[0].id, request.id);
  EXPECT_EQ(bob->gifts->receivedGifts()[0].status, "sent");
  EXPECT_EQ(bob->gifts->receivedGifts()[0].seed, 19);
}

TEST_F(GiftServiceTest, AnExpiredRequestIsDeletedByTheNextLoadAndAskingAfterItMakesANewOne) {
  bob->clock.set(1'900'036'000);
  ASSERT_TRUE(load(*bob));
  bob->gifts->sendRequestToFriend(ann->userID);
  settle(*bob);
  const std::string first = bob->gifts->receivedGifts().at(0).id;

  // After 22:00 asking again deletes the old request and makes a new one.
  bob->clock.set(1'900'036'000 + 43201);
  bob->gifts->sendRequestToFriend(ann->userID);
  settle(*bob);
  ASSERT_EQ(bob->gifts->receivedGifts().size(), 1u);
  const std::string second = bob->gifts->receivedGifts()[0].id;
  EXPECT_NE(second, first);
  EXPECT_EQ(admin("GET", "classes/Gifts/" + first).first, 404);

  // Another 12 hours on, the next load deletes the expired request and lists nothing.
  bob->clock.advance(43201);
  ASSERT_TRUE(load(*bob));
  EXPECT_TRUE(bob->gifts->receivedGifts().empty());
  EXPECT_EQ(admin("GET", "classes/Gifts/" + second).first, 404);
}

TEST_F(GiftServiceTest, DevicesCollectingOneGiftAtTheSameMomentGetItOnce) {
  ann->gifts->sendGiftToFriend(bob->userID);
  settle(*ann);
  // Bob's other devices: their own files, clients and journals, the same backend user.
  std::vector<std::unique_ptr<test::GiftPlayer>> devices;
  for (int i = 0; i < 3; ++i) {
    auto& other = *devices.emplace_back(std::make_unique<test::GiftPlayer>(net, settings(), "Bob"));
    // The same Facebook id and token log in to the same backend user, so the id is set by hand and
    // the service is made once the login has succeeded.
    other.userID = bob->userID;
    auto login = waitFor([&](auto cb) {
      return other.parse.loginUser(
          {{"authData", {{"facebook", {{"id", bob->fbID}, {"access_token", bob->token}}}}}}, cb);
    });
    ASSERT_FALSE(login.failed()) << login.error.value_or("");
    other.makeService();
  }
  // From here on bob is null, and his first device is reached through the list like the other
  // three.
  devices.push_back(std::move(bob));
  // Every device must list the gift before the first one collects; a device that loaded later
  // would find it already received and would not take part in the race.
  for (auto& d : devices) ASSERT_TRUE(load(*d));
  const std::string id = devices[0]->gifts->receivedGifts().at(0).id;

  // Every request goes out before any answer is read: they reach the server together.
  int done = 0;
  for (auto& d : devices) d->gifts->collectGift(id, [&] { ++done; });
  // The net is shared, so settling the first device moves the others' requests along too.
  for (auto& d : devices) settle(*d);
  EXPECT_EQ(done, 1);
  std::size_t granted = 0;
  for (auto& d : devices) {
    // Summed apart from done, so a grant without its callback, or a callback without its grant,
    // shows up as well.
    granted += d->granted.size();
    EXPECT_TRUE(d->gifts->journalIds().empty()) << "a device that lost is not left waiting";
  }
  EXPECT_EQ(granted, 1u);
}

TEST_F(GiftServiceTest, AGemGiftRaisesTheBackendBalanceOnceThroughItsCollection) {
  const long long before = admin("GET", "users/" + bob->userID).second.value("currency", 0LL);
  // Seed 5 gives a gem, the kind that changes the balance kept by the backend.
  ann->nextSeed = 5;
  ann->gifts->sendGiftToFriend(bob->userID);
  settle(*ann);
  ASSERT_TRUE(load(*bob));
  std::optional<long long> told;
  // The new service reports the balance, and its grant hook says yes without changing anything, so
  // the rise seen below comes from the backend's collection. It starts with an empty list, hence
  // the second load.
  bob->gifts = std::make_unique<GiftService>(
      GiftService::Context{.parse = bob->parse,
                           .files = bob->files,
                           .userID = [&]() -> std::optional<std::string> { return bob->userID; },
                           .name = [] { return std::string("Bob"); },
                           .hooks = {.grant = [](const std::string&, int) { return true; },
                                     .serverCurrency = [&](long long gems) { told = gems; }}});
  ASSERT_TRUE(load(*bob));
  bob->gifts->collectGift(bob->gifts->receivedGifts().at(0).id, {});
  settle(*bob);
  // told is still empty if the hook did not run, and an empty optional equals no number, so this
  // also proves the call.
  EXPECT_EQ(told, before + 1);
  EXPECT_EQ(admin("GET", "users/" + bob->userID).second["currency"], before + 1);
}

TEST_F(GiftServiceTest, ACollectedGiftThatCouldNotBeSavedIsGrantedAtTheNextLoad) {
  ann->gifts->sendGiftToFriend(bob->userID);
  settle(*ann);
  ASSERT_TRUE(load(*bob));
  const std::string id = bob->gifts->receivedGifts().at(0).id;
  // Makes the grant report failure after the backend has marked the gift as received. From then on
  // a collection cannot be repeated, and the journal entry is what keeps the gift for Bob.
  bob->grantSaves = false;
  int done = 0;
  bob->gifts->collectGift(id, [&] { ++done; });
  settle(*bob);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(stored(id)["status"], "received");
  EXPECT_EQ(bob->gifts->journalIds(), (std::vector<std::string>{id}));

  // The next start (a new service over the same files) grants it, once.
  bob->grantSaves = true;
  bob->makeService();
  ASSERT_TRUE(load(*bob));
  ASSERT_EQ(bob->granted.size(), 1u);
  EXPECT_TRUE(bob->gifts->journalIds().empty());
  // A third service over the same files shows that the entry was removed on disk too, and not just
  // in the memory of the second.
  bob->makeService();
  ASSERT_TRUE(load(*bob));
  EXPECT_EQ(bob->granted.size(), 1u);
}

TEST_F(GiftServiceTest, TheBackendRefusesATamperedSeedAForgedSenderAndAPlainCollection) {
  struct Case {
    const char* what;
    nlohmann::json fields;
  };
  // Each row breaks one rule while the rest would pass. Seeds 0 and 101 lie just outside 1 to 100,
  // and 2.5 is inside the range but not a whole number.
  const std::vector<Case> cases = {
      {"seed 0", {{"status", "sent"}, {"to", bob->userID}, {"from", ann->userID}, {"seed", 0}}},
      {"seed 101", {{"status", "sent"}, {"to", bob->userID}, {"from", ann->userID}, {"seed", 101}}},
      {"seed 2.5", {{"status", "sent"}, {"to", bob->userID}, {"from", ann->userID}, {"seed", 2.5}}},
      {"no seed", {{"status", "sent"}, {"to", bob->userID}, {"from", ann->userID}}},
      {"a gift to Ann made by Ann as if from Bob",
       {{"status", "sent"}, {"to", ann->userID}, {"from", bob->userID}, {"seed", 10}}},
      {"made collected", {{"status", "received"}, {"to", bob->userID}, {"from", ann->userID}, {"seed", 10}}},
  };
  for (const auto& c : cases) {
    auto made = waitFor([&](auto cb) { return ann->parse.createObject("Gifts", c.fields, cb); });
    EXPECT_TRUE(made.failed()) << c.what;
  }
  // A sound gift cannot be marked collected, nor its seed changed, by the receiver.
  auto made = waitFor([&](auto cb) {
    return ann->parse.createObject(
        "Gifts", {{"status", "sent"}, {"to", bob->userID}, {"from", ann->userID}, {"seed", 60}}, cb);
  });
  ASSERT_FALSE(made.failed()) << made.error.value_or("");
  const std::string id = made.response->value("objectId", std::string());
  // Seed 3 would be valid in a new gift, so its refusal shows that the change itself is barred and
  // not merely a bad value.
  for (const nlohmann::json& change :
       {nlohmann::json{{"status", "received"}}, nlohmann::json{{"seed", 3}}, nlohmann::json{{"seed", 300}}}) {
    auto changed = waitFor([&](auto cb) { return bob->parse.updateObject("Gifts", id, change, cb); });
    EXPECT_TRUE(changed.failed()) << change.dump();
  }
  // A third player neither sees nor collects it.
  test::GiftPlayer eve(net, settings(), "Eve");
  test::logInWithFacebook(net, eve);
  // The query succeeds with an empty result: rows that Eve may not see are left out rather than
  // reported as an error.
  auto seen = waitFor([&](auto cb) {
    return eve.parse.getObjects("Gifts", {{"where", {{"to", bob->userID}}}}, cb);
  });
  ASSERT_FALSE(seen.failed());
  EXPECT_TRUE(seen.results->empty());
  auto taken = waitFor([&](auto cb) {
    return eve.parse.callFunction("collectGift", {{"gift", id}, {"key", std::string(32, 'a')}}, cb);
  });
  EXPECT_TRUE(taken.failed());
  // Read back after all the refused attempts, to show that none of them changed the row in spite
  // of its error.
  EXPECT_EQ(stored(id)["status"], "sent");
  EXPECT_EQ(stored(id)["seed"], 60);
}

TEST_F(GiftServiceTest, TheBeatenFriendHearsOfIt) {
  ann->gifts->tellFriendYouBeatThem(bob->userID, 17);
  settle(*ann);
  waitForPushes(bob->userID, 1);
  EXPECT_EQ(pushesTo(bob->userID),
            (std::vector<std::string>{"Ann just beat your high score on level 17. Take back the lead!"}));
}

// The whole way through the device's account: a gem gift between two device users, granted on
// the receiver's player record, whose new balance the backend then takes as its own.
TEST_F(GiftServiceTest, AGemGiftThroughTheAccountReachesThePlayerRecordAndTheBackendTakesTheNewBalance) {
  struct Device {
    // The order of the members matters: files is built from dir, and player from files and clock.
    test::TempDir dir{"gift-device"};
    Files files{{.resourceDir = dir.path(), .documentsDir = dir.path(), .temporaryDir = dir.path() / "tmp"}};
    DeviceInfo info{.model = "Desktop", .platformVersion = "6.1", .deviceId = test::uniqueName("device")};
    ManualDeviceClock clock{1'900'000'000};
    PlayerModule player{files, clock};
  };
  Device giver, receiver;
  giver.player.init();
  receiver.player.init();
  ParseClient giverClient(net), receiverClient(net);
  ASSERT_TRUE(giverClient.init(settings()));
  ASSERT_TRUE(receiverClient.init(settings()));
  // Declared ahead of the lambda because the grant hook refers to it. It is null until the
  // receiver's account is made, so no gift may be granted before then.
  std::unique_ptr<UserModule> receiverAccount;
  auto account = [&](Device& d, ParseClient& client) {
    return std::make_unique<UserModule>(
        UserModule::Context{.parse = client,
                            .files = d.files,
                            .device = d.info,
                            .currency = [&d] { return d.player.currency(); },
                            .tokens = [&d] { return d.player.tokens(); },
                            .gifts = {.clock = &d.clock,
                                      .random = [](std::int64_t, std::int64_t) -> std::int64_t { return 7; },
                                      .grant =
                                          [&d, &receiverAccount](const std::string& collection, int seed) {
                                            // The record comes first. A failed grant returns false
                                            // before any balance is sent, so the backend is not
                                            // told of a gem that the record does not hold.
                                            if (!grantGift(d.player, collection, seed)) return false;
                                            receiverAccount->updateUser({{"currency", d.player.currency()}});
                                            return true;
                                          }}});
  };
  auto giverAccount = account(giver, giverClient);
  receiverAccount = account(receiver, receiverClient);
  for (auto* a : {giverAccount.get(), receiverAccount.get()}) {
    int done = 0;
    a->doTempParseLogin([&] { ++done; });
    ASSERT_TRUE(test::pumpUntil(net, [&] { return done == 1; }));
    ASSERT_TRUE(a->userID());
  }
  const int gems = receiver.player.currency();
  // The random source above is fixed at 7, which makes this a gem gift and lets the balances below
  // be exact.
  giverAccount->sendGiftToFriend(*receiverAccount->userID());
  ASSERT_TRUE(test::pumpUntil(net, [&] { return giverClient.requestQueue().empty(); }));
  int loaded = 0;
  receiverAccount->getGiftObjects([&] { ++loaded; }, {});
  ASSERT_TRUE(test::pumpUntil(net, [&] { return loaded == 1; }));
  ASSERT_EQ(receiverAccount->receivedGifts().size(), 1u);
  int collected = 0;
  receiverAccount->collectGift(receiverAccount->receivedGifts()[0].id, [&] { ++collected; });
  // The grant hook queues an update of the user, so the callback alone is not enough; the queue
  // must be empty before the backend's balance is read.
  ASSERT_TRUE(test::pumpUntil(net, [&] { return collected == 1 && receiverClient.requestQueue().empty(); }));
  EXPECT_EQ(receiver.player.currency(), gems + 1);
  // The balance is sent as a full number and not as a difference, so the backend ends at gems + 1
  // and not one higher, although its own collection already added the gem.
  EXPECT_EQ(admin("GET", "users/" + *receiverAccount->userID()).second["currency"], gems + 1);
  EXPECT_EQ(receiverAccount->serverCurrency(), gems + 1);
  // A new module over the same files reads what was saved, not what the first one holds in memory.
  PlayerModule reloaded(receiver.files, receiver.clock);
  reloaded.init();
  EXPECT_EQ(reloaded.currency(), gems + 1);
}

// What each seed gives, and the grant on the player record: a life beyond the maximum, a gift
// granted once however often it is handed over.
TEST(GiftKinds, TheSeedDecidesTheKind) {
  struct Case {
    int seed;
    std::optional<std::string_view> kind;
  };
  // Takes both ends of the range and the step from 19 to 20, where Gem becomes Bomb, and the
  // values just outside, 0 and 101, which have no kind.
  for (const Case c : std::vector<Case>{{1, "Gem"},
                                        {19, "Gem"},
                                        {20, "Bomb"},
                                        {39, "Blaster"},
                                        {49, "Basket"},
                                        {50, "Life"},
                                        {100, "Life"},
                                        {0, std::nullopt},
                                        {101, std::nullopt}}) {
    const auto info = giftKindForSeed(c.seed);
    EXPECT_EQ(info ? std::optional(info->name) : std::nullopt, c.kind) << c.seed;
  }
}

TEST(GiftKinds, GrantingOnThePlayerRecord) {
  test::TempDir dir("grant");
  Files files{{.resourceDir = dir.path(), .documentsDir = dir.path(), .temporaryDir = dir.path() / "tmp"}};
  ManualDeviceClock clock(1'900'000'000);
  PlayerModule player(files, clock);
  player.init();
  ASSERT_EQ(player.lives(), 5);
  ASSERT_EQ(player.maxLives(), 5);
  const int gems = player.currency();
  EXPECT_TRUE(grantGift(player, "a", 60));
  EXPECT_EQ(player.lives(), 6);  // beyond the maximum
  // Returns true although nothing is added: a gift already credited counts as granted, so a caller
  // that hands it over again can finish.
  EXPECT_TRUE(grantGift(player, "a", 60));
  EXPECT_EQ(player.lives(), 6);  // the same collection: once
  EXPECT_TRUE(grantGift(player, "b", 19));
  EXPECT_EQ(player.currency(), gems + 1);
  EXPECT_TRUE(grantGift(player, "c", 39));
  EXPECT_EQ(player.boosters()[1].name, "Blaster");
  EXPECT_EQ(player.boosters()[1].count, 1);
  // Seed 0 has no kind, so nothing can be granted and the answer is false.
  EXPECT_FALSE(grantGift(player, "d", 0));

  // What was granted is in the file, with its mark.
  PlayerModule again(files, clock);
  again.init();
  EXPECT_EQ(again.lives(), 6);
  // The mark is the collection's id behind "gift:", here "c", and it is saved with the record, so
  // a repeat is still recognised after a restart.
  EXPECT_TRUE(again.hasCredited("gift:c"));
}

}  // namespace
}  // namespace hv
