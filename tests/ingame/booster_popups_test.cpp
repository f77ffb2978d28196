// The booster bar's tabs and the buy-booster popup, with the player's record and the real popup.
#include <gtest/gtest.h>

#include "ingame/booster_manager.h"
#include "ingame/buy_booster_popup.h"
#include "popup_fixture.h"

namespace hv::test {
namespace {

// Builds a booster bar on the fixture's root, taps its tabs and popup buttons through the headless
// runtime, and compares the result with the player's record. Taps take the real route: a tab
// either reports its booster to the activation callback or opens the real buy popup, whose
// purchase changes the currency and the stock. The ways out of the popup, such as the account
// update, the shortage popup, the gift request and the login, only append to the vectors below, so
// a test can check what was asked for and in which order.
class BoosterBarTest : public PopupTest {
 protected:
  std::vector<std::string> activated;
  std::vector<std::pair<std::string, int>> shortages;
  std::vector<std::string> giftRequests;
  std::vector<nlohmann::json> updates;
  bool loggedIn = false;
  // Each login is kept as its success and failure callbacks and neither is run, so the request
  // stays pending until a test calls first for success or second for failure.
  std::vector<std::pair<std::function<void()>, std::function<void()>>> logins;

  PopupContext popupContext() {
    PopupContext c = context();
    c.updateUser = [this](const nlohmann::json& fields) { updates.push_back(fields); };
    c.openOutOfJewels = [this](Group& parent, int need) { shortages.emplace_back(parent.name, need); };
    c.openRequestGift = [this](Group&, const std::string& kind) { giftRequests.push_back(kind); };
    c.isLoggedIn = [this] { return loggedIn; };
    c.loginToFacebook = [this](std::function<void()> success, std::function<void()> failure) {
      logins.emplace_back(std::move(success), std::move(failure));
    };
    return c;
  }

  // The bar's context holds a copy of the popup context, since the local one is gone by the time a
  // tab is tapped. The recording callbacks inside it still point to this fixture, which must
  // outlive the bar.
  std::shared_ptr<BoosterManager> makeBar(int level) {
    auto popups = popupContext();
    BoosterManager::Context c{
        .ui = popups.ui, .player = &player, .openBuyPopup = [popups](Group& parent, BuyBoosterParams p) {
          BuyBoosterPopup::create(popups, parent, std::move(p));
        }};
    auto bar = BoosterManager::create(c, root.get(), level);
    // The last argument is the height from which the tabs are laid out: 568 + 414 = 982 on the
    // 1136 high screen, leaving 154 below it.
    bar->init(
        levelBoosters(&player), level, [this](std::string_view name) { activated.emplace_back(name); },
        568 + 414);
    return bar;
  }
  // Taps the screen at the tab's touch point instead of calling the bar, so locked and disabled
  // tabs are tested by how they take input.
  void tapTab(BoosterManager& bar, const std::string& name) {
    const Point at = bar.getBoosterByName(name)->touchPoint();
    rt.tap(at.x, at.y);
  }
  BuyBoosterPopup* popup() { return dynamic_cast<BuyBoosterPopup*>(rt.find("BuyBoosterPopup")); }
  // Lets the popup grow in and its buttons come on.
  void settle() { rt.advance(1200); }
  // Reads the stock back through a second PlayerModule on the same files, so it sees what was
  // saved and not what the first module holds in memory. A name without a booster gives -1, which
  // can't be mistaken for an empty stock.
  int savedStock(const std::string& name) {
    PlayerModule saved(files, clock);
    saved.init();
    for (const Booster& b : saved.boosters())
      if (b.name == name) return b.count;
    return -1;
  }
};

TEST_F(BoosterBarTest, EachTabShowsItsStateForTheLevel) {
  struct Case {
    int level;
    int bombStock;
    bool temporary;
    int bombFrame, extraMovesFrame;
    std::string label;
  };
  // The player is shared by all rounds, so each round first moves the Bomb's stock up or down to
  // its own number. This relies on the Bomb being the first booster. Levels 11 and 12 are the two
  // sides of its unlocking: at 11 the tab stays locked even with two in stock.
  for (const Case& c : {Case{4, 0, false, BoosterTab::kLocked, BoosterTab::kLocked, ""},
                        Case{11, 2, false, BoosterTab::kLocked, BoosterTab::kBoughtOnUse, ""},
                        Case{12, 0, false, BoosterTab::kNoneOwned, BoosterTab::kBoughtOnUse, "x0"},
                        Case{12, 0, true, BoosterTab::kOwned, BoosterTab::kBoughtOnUse, "x1"},
                        Case{30, 2, false, BoosterTab::kOwned, BoosterTab::kBoughtOnUse, "x2"}}) {
    while (player.boosters()[0].count < c.bombStock) player.addBooster("Bomb");
    while (player.boosters()[0].count > c.bombStock) player.removeBooster("Bomb");
    auto bar = makeBar(c.level);
    if (c.temporary) bar->addTemporaryBooster("Bomb");
    BoosterTab& bomb = *bar->getBoosterByName("Bomb");
    EXPECT_EQ(bomb.frame(), c.bombFrame) << "level " << c.level;
    EXPECT_EQ(bar->getBoosterByName("Extra Moves")->frame(), c.extraMovesFrame) << "level " << c.level;
    EXPECT_EQ(bomb.lock != nullptr, c.bombFrame == BoosterTab::kLocked);
    // An empty label marks the cases with a locked Bomb, where the count isn't looked at. An
    // unlocked tab keeps its text up to date even while hidden: with none owned it reads "x0", but
    // the add icon is shown in its place.
    if (!c.label.empty()) {
      EXPECT_EQ(bomb.count_label->text(), c.label);
      EXPECT_EQ(bomb.count_label->isVisible, c.bombFrame == BoosterTab::kOwned);
      EXPECT_EQ(bomb.add_icon->isVisible, c.bombFrame == BoosterTab::kNoneOwned);
    }
    bar->removeSelf();
  }
}

// Five tabs of 128 put the centres at 64, 192, 320, 448 and 576. Their height is seven tenths of
// the way from 982 to the bottom edge, 982 + 107.8 = 1089.8.
TEST_F(BoosterBarTest, TheTabsShareTheWidthAndALockedTabIgnoresTaps) {
  auto bar = makeBar(11);
  ASSERT_EQ(bar->boosters().size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_FLOAT_EQ(bar->boosters()[i]->x, 64 + 128 * float(i));
    EXPECT_FLOAT_EQ(bar->boosters()[i]->y, 982 + 0.7f * (1136 - 982));
  }
  tapTab(*bar, "Bomb");
  EXPECT_TRUE(activated.empty());
  EXPECT_EQ(popup(), nullptr);
  EXPECT_TRUE(logs.contains("Booster Manager Initialized"));
}

TEST_F(BoosterBarTest, ATemporaryBoosterIsSpentFirstThenTheStock) {
  player.addBooster("Bomb");
  player.addBooster("Bomb");
  auto bar = makeBar(12);
  bar->addTemporaryBooster("Bomb");
  BoosterTab& bomb = *bar->getBoosterByName("Bomb");
  // The tab counts the two in stock and the temporary one together, while the player's record
  // knows only the two.
  EXPECT_EQ(bomb.count, 3);
  bar->useBoosterByName("Bomb");
  // The first use took the temporary one, so the record still has both; the next two uses bring it
  // to 1 and then 0.
  EXPECT_EQ(player.boosters()[0].count, 2);
  EXPECT_FALSE(bomb.hasTemporary);
  bar->useBoosterByName("Bomb");
  bar->useBoosterByName("Bomb");
  EXPECT_EQ(player.boosters()[0].count, 0);
  EXPECT_EQ(savedStock("Bomb"), 0);
  EXPECT_EQ(bomb.count, 0);
  EXPECT_EQ(bomb.frame(), BoosterTab::kNoneOwned);
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "booster"), 3);
  // None left: nothing more is taken.
  bar->useBoosterByName("Bomb");
  EXPECT_EQ(player.boosters()[0].count, 0);
}

TEST_F(BoosterBarTest, AStockedTabHandsTheBoosterOverAndADisabledOneIgnoresTaps) {
  player.addBooster("Blaster");
  auto bar = makeBar(30);
  tapTab(*bar, "Blaster");
  EXPECT_EQ(activated, (std::vector<std::string>{"Blaster"}));
  bar->disableAll();
  tapTab(*bar, "Blaster");
  EXPECT_EQ(activated.size(), 1u);
  // Enabling by name lifts the block for that one tab; the others stay off after disableAll.
  bar->enableBoosterByName("Blaster");
  EXPECT_FALSE(bar->getBoosterByName("Bomb")->isEnabled);
  tapTab(*bar, "Blaster");
  EXPECT_EQ(activated.size(), 2u);
}

TEST_F(BoosterBarTest, BuyingAnEmptyTabFillsItAndASecondTapUsesIt) {
  auto bar = makeBar(30);
  ASSERT_EQ(player.currency(), 20);
  tapTab(*bar, "Bomb");
  ASSERT_NE(popup(), nullptr);
  // The popup hangs on the bar itself, which is also why the shortage test below records
  // "boosterBar" as the parent.
  EXPECT_EQ(popup()->parent(), bar.get());
  EXPECT_TRUE(activated.empty());
  settle();
  tapOn("buy");
  EXPECT_EQ(player.currency(), 10);
  EXPECT_EQ(savedStock("Bomb"), 1);
  BoosterTab& bomb = *bar->getBoosterByName("Bomb");
  EXPECT_EQ(bomb.frame(), BoosterTab::kOwned);
  EXPECT_EQ(bomb.count_label->text(), "x1");
  EXPECT_TRUE(activated.empty()) << "bought, not used";
  // The account is sent the new balance, 20 - 10 = 10, and not the price paid.
  EXPECT_EQ(updates, (std::vector<nlohmann::json>{{{"currency", 10}}}));
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "gem"), 1);
  EXPECT_TRUE(logs.contains("Purchasing booster was succesfull"));
  EXPECT_NE(std::find(events.begin(), events.end(), R"(Purchases {"level":30,"name":"Bomb"})"), events.end());
  // The popup needs time to close; the second tap on the tab comes only after it has gone.
  rt.advance(1500);
  EXPECT_EQ(popup(), nullptr);
  tapTab(*bar, "Bomb");
  EXPECT_EQ(activated, (std::vector<std::string>{"Bomb"}));
}

// Unlike the Bomb, the purchase itself runs the activation callback, with no second tap. The price
// is 15, so 20 gems become 5, and buying also ends the focus set beforehand.
TEST_F(BoosterBarTest, ExtraMovesAreBoughtOnEveryTapAndActAtOnce) {
  auto bar = makeBar(30);
  bar->focusBooster("Extra Moves");
  tapTab(*bar, "Extra Moves");
  ASSERT_NE(popup(), nullptr);
  settle();
  tapOn("buy");
  EXPECT_EQ(activated, (std::vector<std::string>{"Extra Moves"}));
  EXPECT_EQ(player.currency(), 5);
  EXPECT_FALSE(bar->getBoosterByName("Extra Moves")->isFocused);
  rt.advance(1500);
  tapTab(*bar, "Extra Moves");
  EXPECT_NE(popup(), nullptr) << "a booster bought on use always opens the popup";
}

// The lower limit of a purchase: a balance equal to the price is enough. The buttons are checked
// before any more time passes, while the closing popup can still be found.
TEST_F(BoosterBarTest, WithExactlyThePriceThePurchaseLeavesNoGems) {
  player.useCurrency(10);  // 10 left, the Bomb's price
  auto bar = makeBar(30);
  tapTab(*bar, "Bomb");
  settle();
  tapOn("buy");
  EXPECT_EQ(player.currency(), 0);
  EXPECT_EQ(bar->getBoosterByName("Bomb")->count, 1);
  // The buttons went off at once: one popup sells one booster.
  EXPECT_FALSE(popup()->buyButton().isEnabled());
  EXPECT_FALSE(popup()->askButton().isEnabled());
  EXPECT_FALSE(popup()->closeButton().isEnabled());
}

TEST_F(BoosterBarTest, OneGemTooFewOpensTheShortagePopupOverTheBuyPopup) {
  player.useCurrency(11);  // 9 left, one short of a Bomb
  auto bar = makeBar(30);
  tapTab(*bar, "Bomb");
  settle();
  tapOn("buy");
  // The need passed on is the full price of 10, not the single gem that is missing. Nothing is
  // taken or added, and the buy popup stays open with its button on again, so the player can
  // retry.
  EXPECT_EQ(shortages, (std::vector<std::pair<std::string, int>>{{"boosterBar", 10}}));
  EXPECT_EQ(player.currency(), 9);
  EXPECT_EQ(bar->getBoosterByName("Bomb")->count, 0);
  rt.advance(1500);
  ASSERT_NE(popup(), nullptr);
  EXPECT_TRUE(popup()->buyButton().isEnabled());
}

TEST_F(BoosterBarTest, WithoutTheShortagePopupTheLogNamesIt) {
  // Takes the plain context, without the recording callbacks of popupContext. The Wheelbarrow
  // costs 32 against a balance of 20, so the purchase is refused and the empty activation callback
  // given to init isn't needed.
  auto popups = context();
  auto bar = BoosterManager::create({.ui = popups.ui,
                                     .player = &player,
                                     .openBuyPopup =
                                         [popups](Group& parent, BuyBoosterParams p) {
                                           BuyBoosterPopup::create(popups, parent, std::move(p));
                                         }},
                                    root.get(), 30);
  bar->init(levelBoosters(&player), 30, {}, 982);
  tapTab(*bar, "Wheelbarrow");
  settle();
  tapOn("buy");
  EXPECT_TRUE(logs.contains("Opening OutOfJewelsPopup (Need 32)"));
  EXPECT_EQ(player.currency(), 20);
}

TEST_F(BoosterBarTest, TheBuyPopupShowsTheBoosterAndItsPrice) {
  auto bar = makeBar(30);
  tapTab(*bar, "Basket");
  ASSERT_NE(popup(), nullptr);
  EXPECT_EQ(dynamic_cast<Text*>(rt.find("heading"))->text(), "Basket");
  EXPECT_NE(rt.find("icon"), nullptr);
  EXPECT_NE(dynamic_cast<Text*>(rt.find("description"))->text().find("Collect all Rororos"),
            std::string::npos);
  EXPECT_EQ(popup()->buyButton().label->text(), "Buy For     24");
  EXPECT_EQ(popup()->askButton().label->text(), "Ask Friends!");
}

// The ask button is hidden and disabled while a login is pending, and a failure brings it back for
// another try. A success goes straight on to the gift request without a second tap. Once logged
// in, asking adds a request but no further login.
TEST_F(BoosterBarTest, AskingFriendsLogsInFirstAndAFailedLoginOpensNothing) {
  auto bar = makeBar(30);
  tapTab(*bar, "Bomb");
  settle();
  tapOn("askFriends");
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_FALSE(popup()->askButton().isVisible);
  EXPECT_FALSE(popup()->askButton().isEnabled());
  logins[0].second();  // the login failed
  EXPECT_TRUE(popup()->askButton().isVisible);
  EXPECT_TRUE(popup()->askButton().isEnabled());
  EXPECT_TRUE(giftRequests.empty());

  tapOn("askFriends");
  ASSERT_EQ(logins.size(), 2u);
  logins[1].first();
  EXPECT_EQ(giftRequests, (std::vector<std::string>{"lives"}));

  loggedIn = true;
  tapOn("askFriends");
  EXPECT_EQ(logins.size(), 2u);
  EXPECT_EQ(giftRequests.size(), 2u);
}

TEST_F(BoosterBarTest, FocusPulsesOnceAndUnfocusStopsIt) {
  auto bar = makeBar(30);
  BoosterTab& moves = *bar->getBoosterByName("Extra Moves");
  // Other tweens may already be running, so the count is compared with this starting value: two
  // focus calls must add one tween, and unfocusing must take it away again.
  const int before = rt.tweens().activeCount();
  bar->focusBooster("Extra Moves");
  bar->focusBooster("Extra Moves");
  EXPECT_EQ(rt.tweens().activeCount(), before + 1);
  rt.advance(500);
  // One pulse lasts a second: the exposure peaks near 0.3 after 500 ms, is back near 0 at 1000 ms,
  // and is rising again at 1250 ms.
  EXPECT_EQ(moves.background->fillEffect.kind, FillEffect::Kind::Exposure);
  EXPECT_NEAR(moves.background->fillEffect.exposure, 0.3f, 0.05f);
  rt.advance(500);
  EXPECT_NEAR(moves.background->fillEffect.exposure, 0.f, 0.05f);
  rt.advance(250);
  EXPECT_GT(moves.background->fillEffect.exposure, 0.1f) << "it pulses on";
  bar->unFocus("Extra Moves");
  EXPECT_EQ(rt.tweens().activeCount(), before);
  EXPECT_EQ(moves.background->fillEffect.kind, FillEffect::Kind::None);
  bar->unFocus("Bomb");  // not focused: nothing happens
  EXPECT_FALSE(bar->getBoosterByName("Bomb")->isFocused);
}

// Selecting and using both have to cope with an unknown name, for which the lookup returns null.
TEST_F(BoosterBarTest, ANameNoTabHasIsLoggedAndDoesNothing) {
  auto bar = makeBar(30);
  bar->selectedBooster("Hammer");
  bar->useBoosterByName("Hammer");
  EXPECT_EQ(bar->getBoosterByName("Hammer"), nullptr);
  EXPECT_TRUE(logs.contains("Booster requested does not exsist: Hammer"));
  EXPECT_TRUE(activated.empty());
  EXPECT_EQ(popup(), nullptr);
}

}  // namespace
}  // namespace hv::test

namespace hv::test {
namespace {

TEST_F(BoosterBarTest, OnAShortScreenTheTabsKeepBelowTheBoardAndShowTheirCount) {
  HeadlessRuntime ipad{{768, 1024}, resources, metrics};
  auto bar = BoosterManager::create({.ui = {ipad, {}}}, &ipad.stage(), 30);
  // Half of 1024 plus 414 gives 926, which leaves only 98 below the board instead of 154. The tabs
  // must start at 938 or lower, with their touch points no lower than 1004.
  const float yPos = 512 + 414;
  bar->init(levelBoosters(&player), 30, {}, yPos);
  for (const auto& tab : bar->boosters()) {
    SCOPED_TRACE(tab->name);
    EXPECT_GE(tab->background->localToContent({0, 0}).y, yPos + 12);  // the top edge
    EXPECT_LE(tab->touchPoint().y, 1024 - 20);
    // Not every tab has to have a count label, so the pointer is checked before its position is
    // read.
    if (tab->count_label) {
      EXPECT_LE(tab->count_label->localToContent({0, 0}).y, 1024 - 16);
    }
  }
}

}  // namespace
}  // namespace hv::test
