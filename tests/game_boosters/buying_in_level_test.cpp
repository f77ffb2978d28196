// Buying a booster from the bar of a level, through the game's own popups, and using it.
#include "boosters_fixture.h"
#include "ingame/buy_booster_popup.h"
#include "ingame/level_popups_impl.h"

namespace hv::test {
namespace {

// The tests tap a booster's tab in an open level and follow what happens to the gems, the stock
// and the scene. useGamePopups connects the game's popup code to the fixture's player and records
// its two outward callbacks in vectors. tapBuy presses the button of the window a tab has opened,
// so it comes after tapTab. The last test leaves useGamePopups out and reads the request from the
// log instead.
class BuyingInLevel : public BoosterSceneTest {
 protected:
  std::vector<nlohmann::json> updates;
  std::vector<int> shortages;
  std::optional<LevelPopupsImpl> popups;

  void useGamePopups() {
    popups.emplace(PopupContext{.ui = {rt, context.playSound},
                                .catalogue = catalogue,
                                .files = &files,
                                .player = &player,
                                .updateUser = [this](const nlohmann::json& f) { updates.push_back(f); },
                                .openOutOfJewels = [this](Group&, int need) { shortages.push_back(need); }});
    // The context takes the address of the object inside the optional, a fixture member, so it
    // outlives this call.
    context.popups = &*popups;
  }
  void tapBuy() {
    auto* popup = dynamic_cast<BuyBoosterPopup*>(rt.find("BuyBoosterPopup"));
    ASSERT_NE(popup, nullptr);
    rt.advance(1200);  // the window grows in
    // The button's own origin in content coordinates, which is what the tap takes, wherever the
    // window stands.
    const Point at = popup->buyButton().localToContent({0, 0});
    rt.tap(at.x, at.y);
  }
};

TEST_F(BuyingInLevel, ABombBoughtInTheLevelIsUsedWithTheNextTap) {
  useGamePopups();
  openLevel(boosterLevel({"1231231", "2312312"}));
  ASSERT_EQ(tab("Bomb").frame(), BoosterTab::kNoneOwned);
  tapTab("Bomb");
  // A tab with no stock leaves the scene in Playing; the shop window opens without picking a
  // target.
  EXPECT_EQ(state().sceneState, SceneState::Playing);
  tapBuy();
  EXPECT_EQ(player.currency(), 10);
  EXPECT_EQ(savedStock("Bomb"), 1);
  // The update carries the new balance of 10, not the price.
  EXPECT_EQ(updates, (std::vector<nlohmann::json>{{{"currency", 10}}}));
  EXPECT_EQ(soundCount("gem"), 1);
  rt.advance(1500);
  EXPECT_EQ(rt.find("BuyBoosterPopup"), nullptr);
  useOn("Bomb", 1, 1);
  EXPECT_EQ(savedStock("Bomb"), 0);
  EXPECT_EQ(state().levelScore, 100);
}

TEST_F(BuyingInLevel, TooFewGemsSendTheirNeedToTheShortagePopup) {
  useGamePopups();
  openLevel(boosterLevel({"1231231", "2312312"}));
  tapTab("Wheelbarrow");
  tapBuy();
  EXPECT_EQ(shortages, (std::vector<int>{32}));
  EXPECT_EQ(player.currency(), 20);
  EXPECT_EQ(tab("Wheelbarrow").count, 0);
  EXPECT_NE(rt.find("BuyBoosterPopup"), nullptr);
}

TEST_F(BuyingInLevel, ExtraMovesBoughtInTheLevelAddFiveMoves) {
  useGamePopups();
  openLevel(boosterLevel({"1231231", "2312312"}));
  // Read before the purchase, so the check holds for whatever count the level starts with. No cell
  // is tapped: buying alone adds the moves.
  const int moves = state().movesLeft;
  tapTab("Extra Moves");
  tapBuy();
  EXPECT_EQ(state().movesLeft, moves + 5);
  EXPECT_EQ(player.currency(), 5);
}

TEST_F(BuyingInLevel, WithoutPopupsTheLogNamesTheBuyPopup) {
  openLevel(boosterLevel({"1231231", "2312312"}));
  tapTab("Basket");
  EXPECT_TRUE(logs.contains("Opening BuyBoosterPopup (Basket, Level 30)"));
}

}  // namespace
}  // namespace hv::test
