// The friends' part of the level-complete popup on a recording account: the ranking strip rising
// from the bottom, and the friend a new best overtook, announced and told half a second after the
// scene has changed.
#include <gtest/gtest.h>

#include "ingame/level_complete_popup.h"
#include "ingame/popup_fixture.h"
#include "online/account.h"
#include "player/score_table.h"
#include "shell/beat_friend_popup.h"
#include "shell/social_hooks.h"

namespace hv {
namespace {

AppFriend friendWith(std::string id, std::optional<std::int64_t> levelOne) {
  AppFriend f{.userID = id, .fbID = "1", .name = "F" + id};
  if (levelOne) f.scores = std::vector<std::int64_t>{*levelOne};
  return f;
}

TEST(OvertakenFriend, OnlyAScoreStrictlyBetweenThePreviousBestAndTheGameCounts) {
  struct Case {
    std::vector<AppFriend> friends;
    std::int64_t previous, score;
    std::optional<std::string> announced;
  };
  const std::vector<Case> cases = {
      {{friendWith("a", 4000), friendWith("b", 4500)}, 3000, 5000, "b"},    // the higher of two
      {{friendWith("a", 4500), friendWith("b", 4500)}, 3000, 5000, "a"},    // equals: the first
      {{friendWith("a", 5000)}, 3000, 5000, std::nullopt},                  // equal to the game
      {{friendWith("a", 3000)}, 3000, 5000, std::nullopt},                  // equal to the previous best
      {{friendWith("a", 1), friendWith("b", std::nullopt)}, 0, 5000, "a"},  // a first win: any score above 0
      {{friendWith("a", 0)}, 0, 5000, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto f = overtakenFriend(c.friends, 1, c.previous, c.score);
    EXPECT_EQ(f ? std::optional(f->userID) : std::nullopt, c.announced) << c.previous << " " << c.score;
  }
}

class BeatFriendTest : public test::PopupTest {
 protected:
  BeatFriendTest() {
    account.loggedIn = true;
    account.user = "me";
    account.friends = {friendWith("low", 800), friendWith("beaten", 4500), friendWith("ahead", 9000)};
  }
  SocialContext social() { return {.ui = {rt, {}}, .account = account, .files = &files}; }
  RecordingAccount account;
};

TEST_F(BeatFriendTest, ANewBestAnnouncesTheOvertakenFriendAndTellsThemAfterTheSceneChanged) {
  ScoreTable({1000}).save(files);
  // The level popups keep the friends' part for every popup they open, as the application does.
  const LevelCompleteSocial parts = levelCompleteSocial(social());
  auto popup = LevelCompletePopup::create(context(), *root, {.Score = 5000, .Level = 1}, parts);
  rt.advance(1500);
  // The ranking strip stands on the screen's bottom edge.
  DisplayObject* strip = popup->findByName("rankingPanel");
  ASSERT_NE(strip, nullptr);
  EXPECT_NEAR(strip->contentBounds().yMax, 1136, 1);

  events.clear();
  tapOn("next_btn");
  EXPECT_EQ(eventsWithout("Levels"), std::vector<std::string>{}) << "the announcement comes first";
  rt.advance(700);
  auto* beat = dynamic_cast<BeatFriendPopup*>(popup->findByName("BeatFriendPopup"));
  ASSERT_NE(beat, nullptr);
  // The strip has slid off the screen and the ropes have risen with it.
  EXPECT_GT(strip->contentBounds().yMin, 1136);
  for (const auto& child : popup->window().children()) {
    if (child->name == "rope") {
      EXPECT_LT(child->yScale, 0.05f);
    }
  }
  EXPECT_NE(beat->findByName("line"), nullptr);
  EXPECT_EQ(static_cast<Text*>(beat->findByName("line"))->text(), "You Beat Fbeaten\nOn Level 1");
  rt.advance(1200);
  tapOn("letThemKnow");
  EXPECT_EQ(events, std::vector<std::string>{"map 2 play"});
  EXPECT_TRUE(account.beatenFriends.empty());
  popup->removeSelf();  // the scene changed
  popup.reset();
  rt.advance(BeatFriendPopup::kNoticeDelayMs + 20);
  EXPECT_EQ(account.beatenFriends, (std::vector<std::pair<std::string, int>>{{"beaten", 1}}));
}

TEST_F(BeatFriendTest, WithoutAnOvertakenFriendTheWayOutIsAtOnce) {
  ScoreTable({4600}).save(files);
  auto popup = LevelCompletePopup::create(context(), *root, {.Score = 5000, .Level = 1},
                                          levelCompleteSocial(social()));
  rt.advance(1500);
  events.clear();
  tapOn("next_btn");
  EXPECT_EQ(events, std::vector<std::string>{"map 2 play"});
}

// Without a login the popup offers to connect: the sign slides down under the window; a failed
// login leaves the offer as it was, a successful one takes the sign back up and shows the ranking,
// the window hanging on the ropes from it.
TEST_F(BeatFriendTest, WithoutALoginTheConnectOfferTurnsIntoTheRankingOnceTheLoginSucceeds) {
  account.loggedIn = false;
  ScoreTable({1000}).save(files);
  const LevelCompleteSocial parts = levelCompleteSocial(social());
  auto popup = LevelCompletePopup::create(context(), *root, {.Score = 900, .Level = 1}, parts);
  rt.advance(LevelCompletePopup::kSocialDelayMs + LevelCompletePopup::kConnectSlideMs + 50);
  EXPECT_EQ(popup->findByName("rankingPanel"), nullptr);
  Button* connect = popup->connectButton();
  ASSERT_NE(connect, nullptr);
  ASSERT_TRUE(connect->isEnabled());
  // It hangs from behind the window, its face showing below the window's lower edge.
  const float windowBottom = popup->window().y + popup->windowHeight() / 2 * PopupWindow::kWindowScale;
  EXPECT_GT(connect->contentBounds().yMax, windowBottom + 40);

  tapOn("connect");
  ASSERT_EQ(account.facebookLogins.size(), 1u);
  EXPECT_FALSE(connect->isEnabled());
  EXPECT_EQ(connect->label->text(), "");
  account.facebookLogins[0].failure();
  EXPECT_TRUE(connect->isEnabled());
  EXPECT_EQ(connect->label->text(), "Connect");

  tapOn("connect");
  ASSERT_EQ(account.facebookLogins.size(), 2u);
  account.loggedIn = true;
  account.facebookLogins[1].success();
  rt.advance(LevelCompletePopup::kConnectBackMs + 20);
  EXPECT_EQ(popup->connectButton(), nullptr);
  EXPECT_EQ(popup->findByName("connect"), nullptr);
  rt.advance(LevelCompletePopup::kRopesMs + LevelCompletePopup::kStripMs + 50);
  DisplayObject* strip = popup->findByName("rankingPanel");
  ASSERT_NE(strip, nullptr);
  EXPECT_NEAR(strip->contentBounds().yMax, 1136, 1);
  // The ropes reach from the window down to the strip's top edge.
  for (const auto& child : popup->window().children()) {
    if (child->name != "rope") continue;
    EXPECT_TRUE(child->isVisible);
    EXPECT_NEAR(child->contentBounds().yMax, strip->contentBounds().yMin, 20);
  }
}

}  // namespace
}  // namespace hv
