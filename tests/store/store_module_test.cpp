// The gem store on the scripted sandbox: prices, the purchase and its guard, every answer the store
// can give, and gems credited exactly once whatever the store does and wherever the game dies.
#include <gtest/gtest.h>

#include "store/store_fixture.h"

namespace hv {
namespace {

using test::StoreTest;

// Item i, counted from 0, is pack i + 1, and its id, icon and sandbox price are all checked
// against that one index, so the order of the items matters too. The second run has a store that
// knows no products.
TEST_F(StoreTest, ThePacksTakeTheStoresPricesAndWithoutAStoreHaveNone) {
  startGame();
  const std::vector<std::pair<std::string, int>> packs = {
      {"Gem Pack 1", 22}, {"Gem Pack 2", 120}, {"Gem Pack 3", 250}, {"Gem Pack 4", 530}};
  ASSERT_EQ(store().items().size(), 4u);
  for (std::size_t i = 0; i < packs.size(); ++i) {
    const GemPack& pack = store().items()[i];
    EXPECT_EQ(pack.title, packs[i].first);
    EXPECT_EQ(pack.jewels, packs[i].second);
    EXPECT_EQ(pack.id, "com.example.harvora.pack" + std::to_string(i + 1));
    EXPECT_EQ(pack.icon, "gem_package0" + std::to_string(i + 1));
    EXPECT_EQ(pack.price, test::kSandboxProducts[i].second);
  }

  startGame(std::nullopt, false, {});
  for (const GemPack& pack : store().items()) EXPECT_FALSE(pack.price) << pack.id;
  // The packs stay listed without prices, or packId would throw from at() on an empty list. Asking
  // for one ends in a failure alert, and the balance stays at the 20 gems a new player record
  // starts with.
  purchase(1);
  EXPECT_EQ(alertTexts(), std::vector<std::string>{"Transaction failed: " + std::string(kStoreUnavailable)});
  EXPECT_EQ(player().currency(), 20);
}

// Each pass makes a new run from a record set to 10 gems, but the account, alerts, sounds and
// events belong to the fixture and outlive the run. They are emptied by hand, or the counts of one
// below would include earlier passes.
TEST_F(StoreTest, EachPackIsCreditedOnceSavedAndRecordedAndThenFinished) {
  for (int pack = 1; pack <= 4; ++pack) {
    alerts = {};
    account.updates.clear();
    account.transactions.clear();
    sounds.clear();
    startGame(10);
    int credited = 0;
    purchase(pack, [&] { ++credited; });
    ASSERT_EQ(sandbox().requests().size(), 1u);
    // The answer is handled within this call, so the checks below need no time to pass. Pack 3,
    // for example, gives 10 + 250 = 260 in memory, in the file, in the account update and in the
    // alert.
    sandbox().approve(0);
    const int gems = 10 + store().items()[std::size_t(pack - 1)].jewels;
    EXPECT_EQ(player().currency(), gems) << pack;
    EXPECT_EQ(savedGems(), gems) << "saved before the transaction is finished";
    EXPECT_EQ(credited, 1);
    EXPECT_EQ(soundCount("gem"), 1);
    ASSERT_EQ(account.updates.size(), 1u);
    EXPECT_EQ(account.updates[0], (nlohmann::json{{"currency", gems}}));
    EXPECT_EQ(account.transactions, (std::vector<std::pair<std::string, bool>>{{packId(pack), true}}));
    EXPECT_EQ(alertTexts(), std::vector<std::string>{"Gems Added: You now have a total of " +
                                                     std::to_string(gems) + " gems!"});
    EXPECT_TRUE(sandbox().openTransactions().empty());
    EXPECT_EQ(sandbox().finished().size(), 1u);
    EXPECT_EQ(events, (std::vector<std::string>{"InAppPurchasing {\"verified\":false}",
                                                "InAppPurchasing {\"verified\":true}"}));
    events.clear();
  }
  // The passes do not add up, since startGame(10) resets the balance each time: the file ends with
  // 10 + 530 from the last pack.
  EXPECT_EQ(savedGems(), 540);
}

// Two waits follow each other: the delay before the request is sent, then the guard, which counts
// from the sending and not from the tap. The guard only ends the waiting; it does not withdraw the
// purchase.
TEST_F(StoreTest, ThePurchaseWaitsBehindTheIndicatorThenTheGuardSaysSorryAndALateAnswerStillCounts) {
  startGame(0);
  store().purchaseItem(packId(2), {});
  EXPECT_TRUE(indicator.isShowing());
  rt.advance(StoreModule::kSendDelayMs - 50);
  EXPECT_TRUE(sandbox().requests().empty()) << "sent only after 300 ms";
  rt.advance(100);
  ASSERT_EQ(sandbox().requests().size(), 1u);
  EXPECT_TRUE(store().isGuardRunning());

  // The request left about 50 ms ago, so this stops some 150 ms short of the guard. Counted from
  // purchaseItem, the guard would have run out by now and the alert would be up. The 400 ms after
  // it carry the time past the end.
  rt.advance(StoreModule::kGuardMs - 200);
  EXPECT_TRUE(alerts.calls().empty());
  EXPECT_TRUE(indicator.isShowing());
  rt.advance(400);
  EXPECT_FALSE(indicator.isShowing());
  EXPECT_EQ(alertTexts(),
            std::vector<std::string>{std::string(StoreModule::kSorryTitle) + ": " + StoreModule::kSorryText});

  // The sorry alert is already recorded, so the gems alert comes second. The whole pack is
  // credited, 0 + 120.
  sandbox().approve(0);
  EXPECT_EQ(player().currency(), 120);
  EXPECT_EQ(alerts.calls().size(), 2u);
  EXPECT_EQ(alerts.calls()[1].title, "Gems Added");
}

TEST_F(StoreTest, AnAnswerBeforeTheGuardStopsItAndHidesTheIndicator) {
  startGame(0);
  purchase(1);
  sandbox().approve(0);
  EXPECT_FALSE(store().isGuardRunning());
  EXPECT_FALSE(indicator.isShowing());
  // Running well past the guard's full length shows that it was really stopped: the one alert is
  // the gems alert from the approval.
  rt.advance(StoreModule::kGuardMs + 1000);
  EXPECT_EQ(alerts.calls().size(), 1u) << "no sorry after the answer";
}

// Every case asks for pack 3 from 5 gems and differs only in the answer. The answers read
// requests()[0], so they can run only after purchase has let the send delay pass. A cancel is
// silent, a failure shows the store's reason, and a state the module does not handle gets the
// sorry text.
TEST_F(StoreTest, ACancelOrFailureChangesNothingAndSaysAtMostOneThing) {
  struct Case {
    std::string name;
    std::function<void(SandboxStore&)> answer;
    std::vector<std::string> alerts;
  };
  const std::vector<Case> cases = {
      {"cancelled by the player", [](SandboxStore& s) { s.cancel(0); }, {}},
      {"cancelled state",
       [](SandboxStore& s) {
         s.deliver({.state = "cancelled",
                    .productIdentifier = s.requests()[0].productId,
                    .identifier = s.requests()[0].identifier});
       },
       {}},
      {"failed",
       [](SandboxStore& s) { s.fail(0, "Your card was declined."); },
       {"Transaction failed: Your card was declined."}},
      {"another state",
       [](SandboxStore& s) {
         s.deliver({.state = "deferred",
                    .productIdentifier = s.requests()[0].productId,
                    .identifier = s.requests()[0].identifier});
       },
       {std::string(StoreModule::kSorryTitle) + ": " + StoreModule::kSorryText}},
  };
  for (const auto& c : cases) {
    alerts = {};
    account.updates.clear();
    startGame(5);
    int credited = 0;
    purchase(3, [&] { ++credited; });
    c.answer(sandbox());
    EXPECT_EQ(player().currency(), 5) << c.name;
    EXPECT_EQ(savedGems(), 5) << c.name;
    EXPECT_EQ(credited, 0) << c.name;
    EXPECT_TRUE(account.updates.empty()) << c.name;
    EXPECT_EQ(alertTexts(), c.alerts) << c.name;
    EXPECT_FALSE(indicator.isShowing()) << c.name;
    // Crediting and finishing are separate decisions: an answer that gives no gems must still be
    // finished, or it would stay open in the store.
    EXPECT_EQ(sandbox().finished().size(), 1u) << c.name << ": finished whatever its state";
  }
}

TEST_F(StoreTest, AStoreThatAnswersTwiceIsCreditedOnce) {
  startGame(0);
  int credited = 0;
  purchase(1, [&] { ++credited; });
  sandbox().approve(0);
  // The same request is approved again, so the module has to recognise the transaction. Without
  // that the balance would be 44, with a second alert and a second account record.
  sandbox().approve(0);
  EXPECT_EQ(player().currency(), 22);
  EXPECT_EQ(credited, 1);
  EXPECT_EQ(alerts.calls().size(), 1u);
  EXPECT_EQ(account.transactions.size(), 1u);
  EXPECT_EQ(sandbox().finished().size(), 2u) << "the second answer is finished too";
  EXPECT_TRUE(logs.contains("was credited before"));
}

TEST_F(StoreTest, AProductNobodyAskedForIsFinishedUncreditedAndAPackNobodyAskedForIsCredited) {
  startGame(0);
  // The transaction carries a product id outside the pack list, so there is no gem amount to
  // credit. It is finished all the same, which leaves nothing open to be handed over again.
  sandbox().deliver({.state = "purchased", .productIdentifier = "com.other.game.coins", .identifier = "t-1"});
  EXPECT_EQ(player().currency(), 0);
  EXPECT_TRUE(alerts.calls().empty());
  EXPECT_TRUE(sandbox().openTransactions().empty());
  EXPECT_TRUE(logs.contains("none of the gem packs"));

  // Paid for elsewhere (a purchase approved later, on another screen): the gems are the player's.
  sandbox().deliver({.state = "purchased", .productIdentifier = packId(2), .identifier = "t-2"});
  EXPECT_EQ(player().currency(), 120);
}

// The module keeps one callback, not one for each request: the second purchase replaces the first
// one's, and it runs once although two answers arrive. Both packs are still credited, 22 + 120 =
// 142. Which approval runs the callback is not checked here.
TEST_F(StoreTest, TheLastCallbackAskedForIsTheOneCalled) {
  startGame(0);
  std::vector<std::string> called;
  purchase(1, [&] { called.push_back("first"); });
  rt.advance(StoreModule::kGuardMs + 100);  // no answer: the player tries again
  purchase(2, [&] { called.push_back("second"); });
  sandbox().approve(0);
  sandbox().approve(1);
  EXPECT_EQ(called, std::vector<std::string>{"second"});
  EXPECT_EQ(player().currency(), 142);
}

TEST_F(StoreTest, AKillBetweenCreditAndFinishCreditsOnceAfterTheRestart) {
  // KilledBeforeFinish drops the finish call, so the run credits and saves 3 + 120 = 123 while the
  // sandbox still holds the transaction open.
  startGame(3, /*killBeforeFinish=*/true);
  purchase(2);
  sandbox().approve(0);
  EXPECT_EQ(savedGems(), 123);
  ASSERT_EQ(sandbox().openTransactions().size(), 1u) << "the game died before finishing it";

  alerts = {};
  // No gems are passed, so the saved record is kept as the last run left it; passing a number
  // would overwrite the 123. The account is not emptied either, so its single transaction is the
  // one from the first run.
  startGame();  // the store hands the open transaction over again as the game starts
  EXPECT_EQ(player().currency(), 123);
  EXPECT_TRUE(alerts.calls().empty());
  EXPECT_TRUE(sandbox().openTransactions().empty()) << "finished now";
  EXPECT_EQ(account.transactions.size(), 1u);

  startGame();
  EXPECT_EQ(player().currency(), 123);
}

TEST_F(StoreTest, AKillBetweenTheStoresAnswerAndTheCreditCreditsAtTheNextStart) {
  startGame(3);
  // The store answered, but the game died before its listener could credit anything.
  const std::string id = packId(1);
  // The module goes while the sandbox stays, so the approval finds nobody to credit it. The id is
  // a copy taken beforehand, because packId reads it from the module's own items.
  game->store.reset();
  sandbox().purchase(id);
  sandbox().approve(0);
  ASSERT_EQ(sandbox().openTransactions().size(), 1u);
  EXPECT_EQ(savedGems(), 3);

  startGame();
  // The restart credits the open transaction from the saved balance, 3 + 22 = 25, and shows the
  // alert the player has not yet seen. The start after that must add nothing.
  EXPECT_EQ(player().currency(), 25);
  EXPECT_EQ(savedGems(), 25);
  EXPECT_EQ(alertTexts(), std::vector<std::string>{"Gems Added: You now have a total of 25 gems!"});
  EXPECT_TRUE(sandbox().openTransactions().empty());

  startGame();
  EXPECT_EQ(player().currency(), 25);
}

TEST_F(StoreTest, GemsThatCouldNotBeSavedLeaveTheTransactionOpenUntilARunSavesThem) {
  startGame(3);
  game.reset();
  // The player record cannot be written: a folder stands where its file would be.
  const auto record = dir.path() / "docs" / std::string(PlayerModule::fileName);
  std::filesystem::remove(record);
  std::filesystem::create_directories(record);
  // No gems are passed here, because startGame would then try to save them and fail its own
  // assertion. The record cannot be read either, so the run begins at the default 20 and not at 3,
  // and pack 1 makes it 42.
  startGame();
  purchase(1);
  sandbox().approve(0);
  EXPECT_EQ(player().currency(), 42) << "the player sees the gems";
  EXPECT_EQ(sandbox().openTransactions().size(), 1u) << "but the store keeps the purchase";
  EXPECT_TRUE(logs.contains("not saved yet; it stays open"));

  game.reset();
  // With the folder gone the next run finds no record and starts from 20 again. The open
  // transaction adds its 22 once more, and this time the 42 reaches the file, so the transaction
  // can be finished.
  std::filesystem::remove(record);
  startGame();
  EXPECT_EQ(player().currency(), 42);
  EXPECT_EQ(savedGems(), 42);
  EXPECT_TRUE(sandbox().openTransactions().empty());
}

// The shortfall is the need less the gems in hand, and the smallest pack that is at least as large
// is offered. 32 with 5 lacks 27, more than the 22 of pack 1, so pack 2 it is. Exact fits count:
// 27 with 5 lacks 22, and 540 with 10 lacks 530. A shortfall of 531 is beyond the largest pack and
// gives null.
TEST_F(StoreTest, ThePackOfferedCoversTheShortfall) {
  struct Case {
    int need, gems;
    std::optional<std::string> title;
  } cases[] = {{32, 5, "Gem Pack 2"}, {17, 0, "Gem Pack 1"},  {15, 14, "Gem Pack 1"},
               {27, 5, "Gem Pack 1"}, {531, 0, std::nullopt}, {540, 10, "Gem Pack 4"}};
  startGame();
  for (const auto& c : cases) {
    player().setCurrency(c.gems);
    const GemPack* pack = store().packCovering(c.need);
    EXPECT_EQ(pack ? std::optional(pack->title) : std::nullopt, c.title) << c.need << " with " << c.gems;
  }
}

}  // namespace
}  // namespace hv
