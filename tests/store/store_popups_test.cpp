// The store's popups on the scripted sandbox: what each shows, what its buttons buy, and what
// happens when the store answers after the popup has gone.
#include <gtest/gtest.h>

#include "online/share_promotion.h"
#include "platform/display/text.h"
#include "shell/lives_popups.h"
#include "shell/out_of_jewels_popup.h"
#include "shell/purchase_jewels_popup.h"
#include "shell/store_hooks.h"
#include "store/store_fixture.h"

namespace hv {
namespace {

// A run of the game stands before each test body, with the 20 gems of a new record. Tests that
// need another balance call startGame again, before they make a popup, since popupContext takes
// the store and player of the run that stands.
class StorePopupsTest : public test::StoreTest {
 protected:
  void SetUp() override { startGame(); }

  // The result is null both when the name is missing and when the object is no Button. Rows share
  // child names such as "buy" and "amount", so pass the row as within to be sure which one is
  // meant.
  Button* button(const std::string& name, Group* within = nullptr) {
    return dynamic_cast<Button*>(within ? within->findByName(name) : rt.find(name));
  }
  Group* group(const std::string& name) { return dynamic_cast<Group*>(rt.find(name)); }
  std::string text(const std::string& name, Group* within = nullptr) {
    auto* t = dynamic_cast<Text*>(within ? within->findByName(name) : rt.find(name));
    return t ? t->text() : "<none>";
  }
  // A buy button of the row named after its product, tapped once the window has grown.
  void buyRow(const std::string& row) {
    rt.advance(1100);
    Group* g = group(row);
    // A failed assertion leaves only this helper, not the test that called it, so the checks after
    // the call still run and may fail as well.
    ASSERT_NE(g, nullptr) << row;
    tapOn("buy", g);
    // The tap only asks for the pack. The sandbox has no request to approve until the send delay
    // has passed.
    rt.advance(StoreModule::kSendDelayMs + 20);
  }
};

// Nothing is answered by itself: share keeps each callback in order, and the test calls it with
// true or false when it wants the post to succeed or fail. The offer does not end by itself
// either; the test clears offered.
class RecordingSharePromotion final : public SharePromotion {
 public:
  bool offered = true;
  std::vector<std::function<void(bool)>> shares;
  bool isOffered() const override { return offered; }
  void share(std::function<void(bool)> done) override { shares.push_back(std::move(done)); }
};

TEST_F(StorePopupsTest, BuyGemsListsEveryPackWithItsPriceOrBuy) {
  // The second pass gives the sandbox an empty product list, so the packs have no price and their
  // buttons fall back to the word BUY.
  for (const bool priced : {true, false}) {
    startGame(std::nullopt, false, priced ? test::kSandboxProducts : decltype(test::kSandboxProducts){});
    auto popup = PurchaseJewelsPopup::create(popupContext(), *root);
    EXPECT_EQ(text("title"), "BUY GEMS");
    // The start value lies far above any row, so the first row passes the order check; the 190
    // spacing is checked from the second row on.
    float lastY = -1e9f;
    for (int n = 1; n <= 4; ++n) {
      Group* row = group(packId(n));
      ASSERT_NE(row, nullptr) << n;
      EXPECT_GT(row->y, lastY) << "in the order of the packs";
      if (n > 1) {
        EXPECT_FLOAT_EQ(row->y - lastY, 190);
      }
      lastY = row->y;
      EXPECT_EQ(text("amount", row), "+" + std::to_string(store().items()[std::size_t(n - 1)].jewels));
      EXPECT_EQ(text("word", row), "Gems");
      EXPECT_EQ(button("buy", row)->label->text(),
                priced ? test::kSandboxProducts[std::size_t(n - 1)].second : "BUY");
    }
    EXPECT_EQ(rt.find("share"), nullptr) << "no promotion without the account's word";
    // The popup goes before the next pass ends the run it was made for, and so that lookups by
    // name find only the new rows.
    popup->removeSelf();
  }
}

TEST_F(StorePopupsTest, BuyingAPackLogsItCreditsItAndClosesThePopup) {
  startGame(10);
  // Only a weak pointer is kept, so the popup lives as long as the display holds it, and expired()
  // tells that it has really gone.
  std::weak_ptr<PurchaseJewelsPopup> popup = PurchaseJewelsPopup::create(popupContext(), *root);
  buyRow(packId(3));
  // Read before the approval, because the store logs its own events to the same list when an
  // answer comes.
  EXPECT_EQ(events, std::vector<std::string>{"Purchases {\"name\":\"" + packId(3) + "\"}"});
  ASSERT_EQ(sandbox().requests().size(), 1u);
  EXPECT_EQ(sandbox().requests()[0].productId, packId(3));
  sandbox().approve(0);
  EXPECT_EQ(player().currency(), 260);
  EXPECT_EQ(alerts.calls().back().message, "You now have a total of 260 gems!");
  rt.advance(1000);
  EXPECT_TRUE(popup.expired()) << "closed once the gems were in";
}

TEST_F(StorePopupsTest, AnAnswerAfterThePopupClosedStillCreditsTheGems) {
  startGame(0);
  std::weak_ptr<PurchaseJewelsPopup> popup = PurchaseJewelsPopup::create(popupContext(), *root);
  buyRow(packId(1));
  popup.lock()->close();
  rt.advance(1000);
  ASSERT_TRUE(popup.expired());
  // The guard runs out too, so the answer comes after both the popup and the wait for it have
  // ended. The gems must be credited without either, and saved.
  rt.advance(StoreModule::kGuardMs);
  sandbox().approve(0);
  EXPECT_EQ(player().currency(), 22);
  EXPECT_EQ(savedGems(), 22);
}

// The row needs both an offered promotion and a logged in account. It is decided when the popup is
// made, so each condition is tried with a new popup.
TEST_F(StorePopupsTest, TheShareRowComesFirstForALoggedInPlayerAndGoesOnceShared) {
  RecordingSharePromotion promotion;
  auto context = popupContext();
  context.sharePromotion = &promotion;
  account.loggedIn = false;
  auto popup = PurchaseJewelsPopup::create(context, *root);
  EXPECT_EQ(rt.find("share"), nullptr) << "not logged in";
  popup->removeSelf();

  account.loggedIn = true;
  popup = PurchaseJewelsPopup::create(context, *root);
  Group* share = group("share");
  ASSERT_NE(share, nullptr);
  EXPECT_LT(share->y, group(packId(1))->y);
  EXPECT_EQ(text("amount", share), "+40");
  EXPECT_EQ(button("buy", share)->label->text(), "Share");

  // A post that fails leaves the row and the gems as they were.
  rt.advance(1100);
  tapOn("buy", share);
  ASSERT_EQ(promotion.shares.size(), 1u);
  EXPECT_TRUE(indicator.isShowing());
  // A failed post must still hide the indicator and leave the row in place, since the same button
  // is tapped again below.
  promotion.shares[0](false);
  EXPECT_FALSE(indicator.isShowing());
  EXPECT_EQ(player().currency(), 20);
  EXPECT_NE(rt.find("share"), nullptr);

  tapOn("buy", share);
  ASSERT_EQ(promotion.shares.size(), 2u);
  // The offer is withdrawn before the success is reported, so that the popup made at the end finds
  // nothing to offer. The reward is the row's +40 on the default 20 gems, which makes 60.
  promotion.offered = false;
  promotion.shares[1](true);
  EXPECT_EQ(player().currency(), 60);
  EXPECT_EQ(soundCount("gem"), 1);
  EXPECT_EQ(account.updates.back(), (nlohmann::json{{"currency", 60}}));
  // The row leaves over time, so its absence and the new position of the packs can be checked only
  // after this wait.
  rt.advance(700);
  EXPECT_EQ(rt.find("share"), nullptr);
  EXPECT_FLOAT_EQ(group(packId(1))->y, PurchaseJewelsPopup::kFirstRowY) << "the packs moved up";
  popup->removeSelf();
  PurchaseJewelsPopup::create(context, *root);
  EXPECT_EQ(rt.find("share"), nullptr) << "and it does not come back";
}

// The list rests at y 0 and goes negative as it scrolls towards the last row. The share row makes
// five rows, more than the window shows, and rows outside the window are made invisible.
TEST_F(StorePopupsTest, WithTheShareRowTheListScrollsWithinItsBounds) {
  RecordingSharePromotion promotion;
  auto context = popupContext();
  context.sharePromotion = &promotion;
  account.loggedIn = true;
  auto popup = PurchaseJewelsPopup::create(context, *root);
  EXPECT_FALSE(group(packId(4))->isVisible) << "the last pack lies below the window";
  popup->scrollBy(-1000);
  EXPECT_TRUE(group(packId(4))->isVisible);
  EXPECT_FALSE(group("share")->isVisible);
  // The limit is read from the list rather than computed here: a second large scroll must not move
  // it, and a large one back must stop at 0.
  const float bottom = popup->list().y;
  EXPECT_LT(bottom, 0);
  popup->scrollBy(-1000);
  EXPECT_FLOAT_EQ(popup->list().y, bottom) << "no further than the last row";
  popup->scrollBy(5000);
  EXPECT_FLOAT_EQ(popup->list().y, 0);

  // A finger dragged up over a row moves the list with it.
  rt.advance(1100);
  // The position is taken after the window has grown and the list is back at the top, so the drag
  // starts where the icon really is.
  const Bounds icon = group(packId(2))->findByName("icon")->contentBounds();
  const float x = (icon.xMin + icon.xMax) / 2, y = (icon.yMin + icon.yMax) / 2;
  rt.drag({{x, y}, {x, y - 60}, {x, y - 120}});
  EXPECT_LT(popup->list().y, 0);
  EXPECT_TRUE(sandbox().requests().empty()) << "a drag buys nothing";
}

// With 5 gems and a need of 32 the shortfall is 27, which pack 1 with 22 does not cover, so pack 2
// is offered. Buying it gives 5 + 120 = 125.
TEST_F(StorePopupsTest, OhDarnOffersThePackThatCoversTheNeedAndClosesWhenItIsBought) {
  startGame(5);
  std::weak_ptr<OutOfJewelsPopup> popup = OutOfJewelsPopup::create(popupContext(), *root, 32);
  EXPECT_EQ(text("title"), "OH DARN!");
  EXPECT_EQ(text("message"), "Not enough Gems!");
  EXPECT_EQ(text("question"), "Would you like to purchase more Gems?");
  ASSERT_NE(popup.lock()->offered(), nullptr);
  EXPECT_EQ(popup.lock()->offered()->title, "Gem Pack 2");
  EXPECT_EQ(rt.find(packId(1)), nullptr) << "one row only";
  buyRow(packId(2));
  EXPECT_TRUE(events.empty()) << "no analytics event here";
  sandbox().approve(0);
  EXPECT_EQ(player().currency(), 125);
  rt.advance(1000);
  EXPECT_TRUE(popup.expired());
}

TEST_F(StorePopupsTest, OhDarnForANeedNoPackCoversSaysSoAndOffersNothing) {
  startGame(0);
  // The largest pack holds 530. With no gems in hand the need and the shortfall are both 600, so
  // no pack fits and the popup has no buy button at all.
  auto popup = OutOfJewelsPopup::create(popupContext(), *root, 600);
  EXPECT_EQ(popup->offered(), nullptr);
  EXPECT_EQ(text("question"), "No gem pack covers 600 gems.");
  EXPECT_EQ(rt.find("buy"), nullptr);
}

// Lives are full when a test begins, so a test that needs a working button loses some first.
class LivesPopupsTest : public StorePopupsTest {
 protected:
  void loseLives(int n) {
    for (int i = 0; i < n; ++i) player().removeLife();
  }
  std::shared_ptr<LivesPopup> open(bool outOfLives) {
    if (outOfLives) return OutOfLivesPopup::create(popupContext(), *root);
    return PurchaseLivesPopup::create(popupContext(), *root);
  }
};

// The four cases sit on both sides of the price in both popups. 17 gems pay exactly and leave 0;
// 16 are one short, so nothing is spent and the smallest pack is offered.
TEST_F(LivesPopupsTest, SeventeenGemsRefillTheLivesAndSixteenOpenOhDarn) {
  struct Case {
    bool outOfLives;
    int gems;
  } cases[] = {{false, 17}, {true, 17}, {false, 16}, {true, 16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.outOfLives ? "OUT OF LIVES" : "REFILL LIVES") + " with " +
                 std::to_string(c.gems));
    events.clear();
    sounds.clear();
    account.updates.clear();
    startGame(c.gems);
    loseLives(c.outOfLives ? 5 : 2);
    std::weak_ptr<LivesPopup> popup = open(c.outOfLives);
    rt.advance(1100);
    tapOn("refill");
    if (c.gems >= LivesPopup::kRefillPrice) {
      EXPECT_EQ(player().currency(), 0);
      EXPECT_EQ(savedGems(), 0);
      EXPECT_EQ(player().lives(), player().maxLives());
      EXPECT_EQ(soundCount("gem"), 1);
      EXPECT_EQ(account.updates, (std::vector<nlohmann::json>{nlohmann::json{{"currency", 0}}}));
      EXPECT_EQ(events, std::vector<std::string>{"Purchases {\"name\":\"Lives\"}"});
      rt.advance(1000);
      EXPECT_TRUE(popup.expired());
      EXPECT_EQ(rt.find("OutOfJewelsPopup"), nullptr);
    } else {
      EXPECT_EQ(player().currency(), 16) << "nothing spent";
      EXPECT_LT(player().lives(), player().maxLives());
      auto* darn = dynamic_cast<OutOfJewelsPopup*>(rt.find("OutOfJewelsPopup"));
      ASSERT_NE(darn, nullptr);
      // The new popup hangs on the root and not on the lives popup, so it stays when OUT OF LIVES
      // removes itself.
      EXPECT_EQ(darn->parent(), root.get());
      ASSERT_NE(darn->offered(), nullptr);
      EXPECT_EQ(darn->offered()->title, "Gem Pack 1");
      rt.advance(1000);
      EXPECT_EQ(popup.expired(), c.outOfLives) << "REFILL LIVES waits below; OUT OF LIVES gives way";
    }
    // REFILL LIVES and the gem popup are still up after a refused refill. They are cleared so that
    // the next pass, with a new run, does not find their buttons by name.
    root->removeAll();
    rt.advance(100);
  }
}

TEST_F(LivesPopupsTest, AtFullLivesBothButtonsAreIdleAndTheCountdownSaysSo) {
  for (const bool outOfLives : {false, true}) {
    auto popup = open(outOfLives);
    rt.advance(1100);
    EXPECT_EQ(text("countdown"), "Lives are full!");
    EXPECT_FALSE(rt.find("plus_one")->isVisible);
    EXPECT_FALSE(popup->refillButton().isEnabled());
    EXPECT_FALSE(popup->askButton().isEnabled());
    EXPECT_FLOAT_EQ(popup->refillButton().alpha, 0.5f);
    // The 20 gems would pay the price of 17, so only the disabled button keeps this tap from
    // spending them.
    tapOn("refill");
    EXPECT_EQ(player().currency(), 20);
    popup->removeSelf();
  }
}

TEST_F(LivesPopupsTest, TheCountdownAndCountFollowTheLivesEveryFrame) {
  loseLives(2);
  auto popup = open(false);
  EXPECT_EQ(text("title"), "REFILL LIVES");
  EXPECT_EQ(text("you_have"), "You have");
  EXPECT_EQ(text("life_count"), "3/5 lives!");
  EXPECT_EQ(text("countdown"), "in 40:00");
  EXPECT_TRUE(rt.find("plus_one")->isVisible);
  EXPECT_TRUE(popup->refillButton().isEnabled());
  // The device clock counts seconds and moves only by hand. Of the 40 minutes, 2400 s, this leaves
  // 425 s, which is 7 minutes and 5 seconds. The text changes only with a frame, hence the short
  // advance after it.
  clock.advance(2400 - 425);
  rt.advance(20);
  EXPECT_EQ(text("countdown"), "in 07:05");
  player().addLife();
  rt.advance(20);
  EXPECT_EQ(text("life_count"), "4/5 lives!");
  // The first popup must go before the second is read: both have a "title", and a "life_count"
  // left over would break the last check.
  popup->removeSelf();

  auto out = open(true);
  EXPECT_EQ(text("title"), "OUT OF LIVES");
  EXPECT_EQ(text("message"), "Refill lives to the max to keep playing");
  EXPECT_EQ(rt.find("life_count"), nullptr);
}

TEST_F(LivesPopupsTest, AskFriendsLogsInFirstThenOpensTheRequest) {
  // One life is lost because the ask button is idle at full lives.
  loseLives(1);
  int requests = 0;
  auto context = popupContext();
  context.openRequestGift = [&](Group& parent) {
    EXPECT_EQ(&parent, root.get());
    ++requests;
  };
  auto popup = PurchaseLivesPopup::create(context, *root);
  rt.advance(1100);
  tapOn("ask");
  ASSERT_EQ(account.facebookLogins.size(), 1u);
  EXPECT_FALSE(popup->askButton().isVisible) << "the spinner stands in its place";
  account.facebookLogins[0].failure();
  EXPECT_TRUE(popup->askButton().isVisible);
  EXPECT_EQ(requests, 0);

  tapOn("ask");
  ASSERT_EQ(account.facebookLogins.size(), 2u);
  // The account is marked as logged in before the success is reported, as it would be after a real
  // login. The next tap then finds it logged in and asks for no other login.
  account.loggedIn = true;
  account.facebookLogins[1].success();
  EXPECT_EQ(requests, 1);
  rt.advance(20);
  tapOn("ask");
  EXPECT_EQ(account.facebookLogins.size(), 2u) << "logged in: straight to the request";
  EXPECT_EQ(requests, 2);

  // A login that answers after the popup has gone does nothing.
  account.loggedIn = false;
  tapOn("ask");
  popup->removeSelf();
  // The test's own pointer is dropped as well, or it would keep the popup alive and the late login
  // would not meet a popup that has gone.
  popup.reset();
  account.facebookLogins.back().success();
  EXPECT_EQ(requests, 2);
}

// Each hook takes the context and gives back a function that opens its popup on the parent it is
// handed. The popups are left standing on one another, so each is looked up by its own name.
TEST_F(LivesPopupsTest, TheBarsOpenTheirPopupsThroughTheStoreHooks) {
  openPurchaseJewels(popupContext())(*root);
  EXPECT_NE(rt.find("PurchaseJewelsPopup"), nullptr);
  openPurchaseLives(popupContext())(*root);
  EXPECT_NE(rt.find("PurchaseLivesPopup"), nullptr);
  openOutOfLives(popupContext())(*root);
  EXPECT_NE(rt.find("OutOfLivesPopup"), nullptr);
  // The second argument is the need. The player holds 20 gems, more than the 15 asked for, and the
  // popup opens all the same: the hook does not check the balance, so its caller has to.
  openOutOfJewels(popupContext())(*root, 15);
  EXPECT_NE(rt.find("OutOfJewelsPopup"), nullptr);
}

}  // namespace
}  // namespace hv
