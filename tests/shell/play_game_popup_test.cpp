// The play popup: what it shows, "Play!" with and without a life, its timing, and the Connect
// offer's login, successful or not.
#include <gtest/gtest.h>

#include "levels/level_catalogue_loader.h"
#include "online/account.h"
#include "shell/play_game_popup.h"
#include "shell_fixture.h"

namespace hv::test {
namespace {

// Opens the popup directly on the fixture's root, with a separate group standing in for the map's
// top layer. The context's hooks and the popup's callbacks write to one events list, so a test can
// check their order as well as their number.
class PlayPopupTest : public ShellTest {
 protected:
  PlayPopupTest() {
    // Reads the levels from the build folder, so the resources have to be built before these tests
    // run.
    catalogue =
        std::move(*loadLevelCatalogue(std::filesystem::path(HARVORA_BUILD_DIR) / "res" / "levels").catalogue);
    top = rt.display().group(&rt.stage());
    // The name lets a hook tell which layer it was given, as the out-of-lives test does.
    top->name = "top";
  }
  std::shared_ptr<PlayGamePopup> open(int level, int stars = 0) {
    PlayGameContext context{.ui = ui,
                            .catalogue = catalogue,
                            .player = player,
                            .account = &account,
                            .particles = &particles,
                            .playLevel = [this](int l) { events.push_back("play " + std::to_string(l)); },
                            .rankingPanel = [this](int l) -> std::shared_ptr<DisplayObject> {
                              // Records the request and returns a plain 600 by 200 rectangle,
                              // which gives the panel real bounds to measure once it has slid in.
                              events.push_back("ranking " + std::to_string(l));
                              auto panel = rt.display().group(nullptr);
                              rt.display().rect(panel.get(), 0, 0, 600, 200);
                              return panel;
                            }};
    auto popup = PlayGamePopup::create(context, *root,
                                       {.Level = level,
                                        .Stars = stars,
                                        .CleanupFunction = [this] { events.push_back("cleanup"); },
                                        .onCancel = [this] { events.push_back("cancel"); }});
    // Set after creation but before any tap, because "Play!" without a life opens its message in
    // this layer.
    popup->parentLayer = top;
    return popup;
  }
  LevelCatalogue catalogue;
  RecordingAccount account;
  std::shared_ptr<Group> top;
};

TEST_F(PlayPopupTest, ShowsTheLevelItsStarsAndObjective) {
  auto popup = open(3, 2);
  EXPECT_EQ(static_cast<Text*>(popup->findByName("title"))->text(), "Level 3");
  // With two stars the second full star exists and the third is not created at all.
  EXPECT_NE(popup->findByName("star_full_2"), nullptr);
  EXPECT_EQ(popup->findByName("star_full_3"), nullptr);
  EXPECT_EQ(static_cast<Text*>(popup->findByName("objective"))->text(), catalogue.level(3)->Objective);
  EXPECT_NE(popup->findByName("objectiveIcon"), nullptr);
}

TEST_F(PlayPopupTest, EachObjectiveKindHasItsIcon) {
  // The last kind has no icon, and the empty name is the answer for it.
  const std::vector<std::pair<std::string, std::string>> cases{{"score", "star_full_play"}, {"mud", "mud"},
                                                               {"unlock", "shovel"},        {"weed", "weed"},
                                                               {"drop", "jewel"},           {"bounce", ""}};
  for (const auto& [kind, icon] : cases) EXPECT_EQ(PlayGamePopup::objectiveIcon(kind), icon) << kind;
}

// Follows one opening through its stages: nothing is ready at 350 ms, the social panel stands at
// 450, "Play!" works by 850 while close still doesn't, and both work by 1050. That is why the
// other tests wait at least 1100 ms before they tap.
TEST_F(PlayPopupTest, NeitherButtonWorksBeforeTheSocialPanelAndPlayComesFirst) {
  auto popup = open(2);
  rt.advance(350);
  EXPECT_FALSE(popup->socialPanelBuilt());
  EXPECT_FALSE(popup->playButton().isEnabled());
  rt.advance(100);  // 450 ms
  EXPECT_TRUE(popup->socialPanelBuilt());
  rt.advance(400);  // 850 ms
  EXPECT_TRUE(popup->playButton().isEnabled());
  EXPECT_FALSE(popup->closeButton().isEnabled());
  rt.advance(200);  // 1050 ms
  EXPECT_TRUE(popup->closeButton().isEnabled());
}

TEST_F(PlayPopupTest, PlayWithALifeCleansUpAndOpensTheLevelSpendingNothing) {
  player.setLives(1);
  auto popup = open(2);
  rt.advance(1100);
  tapOn("play");
  // Cleanup has to come before the level opens. The popup spends no life itself, so the count
  // stays at 1.
  EXPECT_EQ(events, (std::vector<std::string>{"cleanup", "play 2"}));
  EXPECT_EQ(player.lives(), 1);
  EXPECT_FALSE(popup->closeButton().isEnabled());
}

TEST_F(PlayPopupTest, PlayWithoutALifeClosesAndTellsWhenTheNextLifeComes) {
  player.setLives(0);
  // Taken after setLives(0), so that this change is not mistaken for one made by the popup.
  const auto before = files.load("player_data.json");
  auto popup = open(2);
  rt.advance(1100);
  tapOn("play");
  EXPECT_EQ(events, (std::vector<std::string>{"cancel"}));
  // Looked up under top, not under the popup's own parent, so the message stays when the popup
  // removes itself.
  auto* message = dynamic_cast<Group*>(top->findByName("OutOfLivesPopup"));
  ASSERT_NE(message, nullptr) << "in the map's top layer";
  EXPECT_NE(static_cast<Text*>(message->findByName("title"))->text().find("OUT OF LIVES"), std::string::npos);
  rt.advance(1000);
  EXPECT_EQ(root->findByName("PlayGamePopup"), nullptr) << "the popup removed itself";
  EXPECT_EQ(files.load("player_data.json"), before) << "the player record is untouched";
}

TEST_F(PlayPopupTest, AHookedOutOfLivesPopupOpensInsteadOfTheMessage) {
  player.setLives(0);
  // Account, particles and the other hooks are left out, so this also shows that "Play!" without a
  // life gets by without them.
  PlayGameContext context{
      .ui = ui, .catalogue = catalogue, .player = player, .openOutOfLives = [this](Group& parent) {
        events.push_back(parent.name == "top" ? "store in top" : "store elsewhere");
      }};
  auto popup = PlayGamePopup::create(context, *root, {.Level = 1});
  popup->parentLayer = top;
  rt.advance(1100);
  tapOn("play");
  EXPECT_EQ(events, (std::vector<std::string>{"store in top"}));
  EXPECT_EQ(top->findByName("OutOfLivesPopup"), nullptr);
}

TEST_F(PlayPopupTest, AFailedLoginOffersConnectAgain) {
  auto popup = open(1);
  // The Connect button needs longer than the others, hence 1300 ms.
  rt.advance(1300);
  ASSERT_NE(popup->connectButton(), nullptr);
  EXPECT_EQ(popup->connectButton()->label->text(), "Connect");
  tapOn("connect");
  ASSERT_EQ(account.facebookLogins.size(), 1u);
  // While the login is pending the label is blank and the button off, so a second tap can't start
  // another login. The failure callback restores both.
  EXPECT_EQ(popup->connectButton()->label->text(), "");
  EXPECT_FALSE(popup->connectButton()->isEnabled());
  account.facebookLogins[0].failure();
  EXPECT_TRUE(popup->connectButton()->isEnabled());
  EXPECT_EQ(popup->connectButton()->label->text(), "Connect");
}

TEST_F(PlayPopupTest, ALoginMadeHereKeepsThePopupAndBringsTheRanking) {
  auto popup = open(4);
  int logins = 0;
  popup->didLogin = [&logins] { ++logins; };
  rt.advance(1300);
  tapOn("connect");
  // Set before the callback runs, so the account already counts as logged in when the popup
  // reacts.
  account.loggedIn = true;
  account.facebookLogins[0].success();
  EXPECT_EQ(logins, 1);
  // Time for the Connect offer to give way to the ranking, which is asked for with this popup's
  // level, 4.
  rt.advance(600);
  EXPECT_EQ(popup->connectButton(), nullptr);
  EXPECT_NE(popup->rankingPanel(), nullptr);
  EXPECT_EQ(events, (std::vector<std::string>{"ranking 4"}));
  EXPECT_NE(root->findByName("PlayGamePopup"), nullptr) << "nothing closed";
  rt.advance(1200);
  const Bounds panel = popup->rankingPanel()->contentBounds();
  // 1136 is the height of the screen. The panel needs the extra 1200 ms above to reach its place.
  EXPECT_NEAR(panel.yMax, 1136, 1) << "it rests on the screen's bottom edge";
}

TEST_F(PlayPopupTest, ClosingRunsOnCancelAndRemovesThePopup) {
  auto popup = open(1);
  rt.advance(1300);
  tapOn("close");
  EXPECT_EQ(events, (std::vector<std::string>{"cancel"}));
  // The buttons go dead at once while the popup is still on screen, so "Play!" can't follow a
  // close.
  EXPECT_FALSE(popup->playButton().isEnabled());
  rt.advance(700);
  EXPECT_EQ(root->findByName("PlayGamePopup"), nullptr);
  EXPECT_TRUE(account.facebookLogins.empty());
}

}  // namespace
}  // namespace hv::test
