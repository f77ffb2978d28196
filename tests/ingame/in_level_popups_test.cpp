// The popups that open during a level: pause (with the exit warning when a life is at stake) and
// the out-of-moves offer, which can only be declined until the store opens.
#include <gtest/gtest.h>

#include "ingame/level_popups_impl.h"
#include "ingame/lose_life_popup.h"
#include "ingame/out_of_moves_popup.h"
#include "ingame/pause_menu_popup.h"
#include "ingame/popup_fixture.h"
#include "platform/display/text.h"

namespace hv {
namespace {

// Checks the popups that interrupt a level through what the player sees and what the fixture notes
// in events: clean-up, way out, notifications and logged events, in the order they happen. A popup
// is opened in the fixture's root, simulated time carries it past its growth and its button
// delays, and a tap on a named button then answers it. Tests that put a life at stake change the
// player record as well as the popup's parameters, since the two are set separately. Weak pointers
// and the counts of tweens and timers show whether a closed popup is really gone.
class PauseMenuPopupTest : public test::PopupTest {
 protected:
  // Opens the popup and waits 1100 ms, beyond the 800 ms in which resume takes no press.
  // showWarning only tells the popup to warn; the life itself is put at stake by putLifeAtStake.
  std::shared_ptr<PauseMenuPopup> pause(bool showWarning) {
    auto popup = PauseMenuPopup::create(
        context(), *root, {.Level = 2, .CleanupFunction = cleanup(), .showWarning = showWarning});
    rt.advance(1100);
    return popup;
  }
  void putLifeAtStake() { player.isUsingLife(true); }
};

TEST_F(PauseMenuPopupTest, WithoutALifeAtStakeRestartAndMapLeaveAtOnceForFree) {
  struct Case {
    const char* button;
    const char* where;
  };
  for (const Case c : {Case{"restart", "map 2 play"}, Case{"menu_btn", "map 2"}}) {
    events.clear();
    auto popup = pause(false);
    tapOn(c.button);
    // The clean-up has to come before the way out, so the whole list is compared in order. "play"
    // marks the restart, which asks for level 2 to be played; the map button only names the level.
    EXPECT_EQ(events, (std::vector<std::string>{"cleanup", c.where})) << c.button;
    EXPECT_EQ(rt.find("LoseLifePopup"), nullptr);
    EXPECT_EQ(player.lives(), player.maxLives());
    // The popup is taken away by hand so that the next pass finds the buttons of its own popup by
    // name.
    popup->removeSelf();
  }
}

TEST_F(PauseMenuPopupTest, RestartWithALifeAtStakeWarnsWithTheMovesSound) {
  putLifeAtStake();
  pause(true);
  tapOn("restart");
  EXPECT_TRUE(events.empty()) << "nothing is left or spent before the warning is answered";
  rt.advance(400);
  EXPECT_EQ(rt.find("PauseMenuPopup"), nullptr) << "the pause popup hands over";
  ASSERT_NE(rt.find("LoseLifePopup"), nullptr);
  EXPECT_EQ(rt.find("LoseLifePopup")->parent(), root.get());
  EXPECT_EQ(sounds.back(), "moves");
  EXPECT_EQ(dynamic_cast<Text*>(rt.find("title"))->text(), "EXIT LEVEL");
  EXPECT_EQ(dynamic_cast<Text*>(rt.find("message"))->text(),
            "If you exit the level now,\nyou will lose a life.");

  // The warning is a new popup with its own growth, so its exit button needs a wait of its own.
  rt.advance(1100);
  const int before = player.lives();
  tapOn("exit");
  EXPECT_EQ(player.lives(), before - 1) << "exactly one life is spent";
  EXPECT_FALSE(player.usedLifeAt().has_value()) << "no life is at stake any more";
  // The old notification about lives is cancelled before the new one is set, and both are done
  // before the scene is cleaned up and left. The time is asked of the player, as the spent life
  // has changed it.
  EXPECT_EQ(events, (std::vector<std::string>{"cancel lives",
                                              "notify lives in " + std::to_string(player.timeUntilMaxLives()),
                                              "cleanup", "map 2 play"}));
}

TEST_F(PauseMenuPopupTest, TheMapWithALifeAtStakeWarnsSilently) {
  putLifeAtStake();
  pause(true);
  // Forgets the sounds made up to here, so that the search below covers only the hand-over to the
  // warning.
  sounds.clear();
  tapOn("menu_btn");
  // Covers both waits of the restart test in one: 400 ms for the hand-over and 1100 ms for the
  // warning to grow.
  rt.advance(1500);
  ASSERT_NE(rt.find("LoseLifePopup"), nullptr);
  EXPECT_TRUE(std::find(sounds.begin(), sounds.end(), "moves") == sounds.end());
  tapOn("exit");
  // The notification is left out because its text holds a number of seconds; the restart test
  // compares it in full.
  EXPECT_EQ(eventsWithout("notify"), (std::vector<std::string>{"cancel lives", "cleanup", "map 2"}));
}

TEST_F(PauseMenuPopupTest, ClosingTheWarningGoesBackToTheLevelWithTheSameLives) {
  putLifeAtStake();
  pause(true);
  tapOn("restart");
  rt.advance(1500);
  tapOn("close");
  rt.advance(1000);
  EXPECT_EQ(rt.find("LoseLifePopup"), nullptr);
  EXPECT_EQ(player.lives(), player.maxLives());
  EXPECT_TRUE(player.usedLifeAt().has_value()) << "the life is still at stake";
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(rt.tweens().activeCount(), 0);
  EXPECT_EQ(rt.timers().activeCount(), 0);
  // The board fills the 640 by 1136 screen, so this tap reaches it once no popup stands in front.
  // A count of exactly 1 also shows that the earlier taps on buttons did not fall through to the
  // board.
  rt.tap(320, 1000);
  EXPECT_EQ(boardTouches, 1) << "the level can be played again";
}

TEST_F(PauseMenuPopupTest, ResumeCannotBePressedDuringItsFirst800Ms) {
  auto popup = PauseMenuPopup::create(context(), *root, {.Level = 2, .CleanupFunction = cleanup()});
  // The taps come at 700 ms and at 850 ms, one on each side of the 800 ms limit.
  rt.advance(700);
  tapOn("resume");
  EXPECT_FALSE(popup->isClosing());
  rt.advance(150);
  tapOn("resume");
  EXPECT_TRUE(popup->isClosing());
}

TEST_F(PauseMenuPopupTest, ResumeAndCloseShrinkOutAndTheLevelGoesOn) {
  for (const char* button : {"resume", "close"}) {
    // Only a weak pointer is kept, so the popup lives on through the display tree alone and
    // expires as soon as it is removed from there.
    std::weak_ptr<PauseMenuPopup> weak = pause(true);
    tapOn(button);
    rt.advance(400);
    EXPECT_TRUE(weak.expired()) << button;
    EXPECT_TRUE(events.empty()) << button;
    EXPECT_EQ(rt.tweens().activeCount(), 0);
    EXPECT_EQ(rt.timers().activeCount(), 0);
  }
  EXPECT_EQ(player.lives(), player.maxLives());
}

TEST_F(PauseMenuPopupTest, TheSettingsButtonStandsGreyedUntilThereAreSettings) {
  pause(false);
  auto* settings = dynamic_cast<Button*>(rt.find("settings"));
  ASSERT_NE(settings, nullptr);
  // The fixture's context sets no openSettings, and that is what leaves the button disabled.
  EXPECT_FALSE(settings->isEnabled());
  tapOn("settings");
  EXPECT_NE(rt.find("PauseMenuPopup"), nullptr);
  EXPECT_TRUE(events.empty());
}

TEST_F(PauseMenuPopupTest, TheSettingsButtonOpensTheSettingsOverThePauseMenu) {
  auto with = context();
  Group* openedIn = nullptr;
  // Setting this function is what enables the button. It notes the group it is given, which must
  // be the popup's parent and not the popup itself.
  with.openSettings = [&](Group& parent) { openedIn = &parent; };
  auto popup = PauseMenuPopup::create(with, *root, {.Level = 2});
  rt.advance(1100);
  auto* settings = dynamic_cast<Button*>(rt.find("settings"));
  ASSERT_NE(settings, nullptr);
  EXPECT_TRUE(settings->isEnabled());
  EXPECT_EQ(settings->background->fillEffect.kind, FillEffect::Kind::None);
  tapOn("settings");
  EXPECT_EQ(openedIn, root.get());
  EXPECT_NE(rt.find("PauseMenuPopup"), nullptr) << "the pause menu stays under the settings";
}

class OutOfMovesPopupTest : public test::PopupTest {};

TEST_F(OutOfMovesPopupTest, CountsDownFrom15AndTurnsRedAndLargerAt3) {
  auto popup = OutOfMovesPopup::create(context(), *root, {.Level = 7});
  auto* countdown = dynamic_cast<Text*>(rt.find("countdown"));
  ASSERT_NE(countdown, nullptr);
  const Color first = countdown->color;
  const float size = countdown->fontSize();
  // Starts with the text shown at opening and grows only when the text changes. The 17 steps of
  // the loop run two seconds past 0, so a countdown that went below 0 or started again would add
  // an entry and break the comparison with the 16 texts from 15 to 0.
  std::vector<std::string> shown{countdown->text()};
  for (int s = 1; s <= 17; ++s) {
    rt.advance(1000);
    if (shown.back() != countdown->text()) shown.push_back(countdown->text());
    if (countdown->text() == "4") {
      EXPECT_EQ(countdown->color, first);
      EXPECT_FLOAT_EQ(countdown->fontSize(), size);
    }
    if (countdown->text() == "3" || countdown->text() == "0") {
      EXPECT_NE(countdown->color, first);
      EXPECT_GT(countdown->color.r, 0.8f) << "red";
      EXPECT_FLOAT_EQ(countdown->fontSize(), size * OutOfMovesPopup::kUrgentGrowth) << "not by colour alone";
    }
  }
  std::vector<std::string> expected;
  for (int n = 15; n >= 0; --n) expected.push_back(std::to_string(n));
  EXPECT_EQ(shown, expected);
  EXPECT_NE(rt.find("OutOfMovesPopup"), nullptr) << "reaching 0 changes nothing else";
}

TEST_F(OutOfMovesPopupTest, FiveMoreMovesCostFifteenGemsSpentAndSavedAtOnce) {
  struct Case {
    int gems;
    bool bought;
    std::string note;
  };
  // The price is 15 gems, so 15 is just enough and leaves 0, while 14 falls short by one and needs
  // the singular "gem". With 0 the whole price is missing.
  const std::vector<Case> cases{{20, true, ""},
                                {15, true, ""},
                                {14, false, "You need 1 more gem"},
                                {0, false, "You need 15 more gems"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gems);
    player.setCurrency(c.gems);
    sounds.clear();
    events.clear();
    std::vector<nlohmann::json> updates;
    auto popupContext = context();
    popupContext.updateUser = [&](const nlohmann::json& fields) { updates.push_back(fields); };
    int bought = 0;
    std::weak_ptr<OutOfMovesPopup> weak =
        OutOfMovesPopup::create(popupContext, *root, {.Level = 7, .PurchaseFunction = [&] { ++bought; }});
    auto* buy = dynamic_cast<Button*>(rt.find("buy"));
    ASSERT_NE(buy, nullptr);
    EXPECT_EQ(buy->label->text(), "BUY +5 MOVES FOR      15");
    // The first tap comes at 900 ms and must do nothing; the second, at 1100 ms, counts.
    rt.advance(900);
    tapOn("buy");
    EXPECT_EQ(bought, 0) << "the buy button waits until the window has grown";
    rt.advance(200);
    tapOn("buy");
    EXPECT_EQ(bought, c.bought ? 1 : 0);
    EXPECT_EQ(dynamic_cast<Text*>(rt.find("note"))->text(), c.note);
    // A second player module reads the same files, so it sees the new balance only if the purchase
    // was saved and not just changed in memory.
    PlayerModule saved(files, clock);
    saved.init();
    if (c.bought) {
      EXPECT_EQ(player.currency(), c.gems - 15);
      EXPECT_EQ(saved.currency(), c.gems - 15);
      EXPECT_EQ(sounds.back(), "gem");
      EXPECT_EQ(events, std::vector<std::string>{R"(Boosters {"name":"Extra Moves"})"});
      ASSERT_EQ(updates.size(), 1u);
      // Only the changed field is sent: with 20 gems at the start the update is a currency of 5
      // and nothing else.
      EXPECT_EQ(updates[0], (nlohmann::json{{"currency", c.gems - 15}}));
      EXPECT_FALSE(buy->isEnabled());
      EXPECT_FALSE(dynamic_cast<Button*>(rt.find("close"))->isEnabled());
      // Read before time moves on, because the popup is gone a second later. At 1100 ms the
      // countdown has ticked once at most, from 15 to 14.
      const int shown = weak.lock()->countdown();
      rt.advance(1000);
      EXPECT_TRUE(weak.expired()) << "the popup shrinks out";
      EXPECT_GE(shown, 14);
    } else {
      // The popup waits, its countdown running, for the player to get gems or decline.
      EXPECT_EQ(player.currency(), c.gems);
      EXPECT_TRUE(updates.empty());
      const int shown = weak.lock()->countdown();
      rt.advance(1000);
      ASSERT_FALSE(weak.expired());
      // One second takes exactly one off the countdown, so the refused purchase neither stopped
      // nor restarted it.
      EXPECT_EQ(weak.lock()->countdown(), shown - 1);
      tapOn("buy");
      EXPECT_EQ(bought, 0);
      weak.lock()->removeSelf();
    }
  }
}

TEST_F(OutOfMovesPopupTest, DecliningLosesTheLevelAndRemovesThePopupAtOnce) {
  // The cancel function stands in for the scene's failLevel and notes its call in the same list as
  // the other events.
  std::weak_ptr<OutOfMovesPopup> weak = OutOfMovesPopup::create(
      context(), *root, {.Level = 7, .CancelFunction = [this] { events.push_back("failLevel"); }});
  rt.advance(500);
  tapOn("close");
  EXPECT_TRUE(events.empty()) << "the close button waits its first second";
  rt.advance(600);
  tapOn("close");
  EXPECT_EQ(events, std::vector<std::string>{"failLevel"});
  EXPECT_TRUE(weak.expired()) << "no shrink-out";
  rt.advance(100);
  EXPECT_EQ(rt.timers().activeCount(), 0) << "the countdown stopped";
  EXPECT_EQ(rt.tweens().activeCount(), 0);
}

TEST_F(OutOfMovesPopupTest, TheGameScenesPopupsOpenInItsRoot) {
  LevelPopupsImpl popups(context());
  popups.PauseMenuPopup(*root, {.Level = 1});
  popups.OutOfMovesPopup(*root, {.Level = 1});
  popups.LevelFailedPopup(*root, {.Level = 1});
  popups.LevelCompletePopup(*root, {.Score = 10, .Level = 1});
  for (const char* name : {"PauseMenuPopup", "OutOfMovesPopup", "LevelFailedPopup", "LevelCompletePopup"}) {
    ASSERT_NE(rt.find(name), nullptr) << name;
    EXPECT_EQ(rt.find(name)->parent(), root.get()) << name;
  }
  // Children are drawn in order, so the last child of the root is the one in front.
  EXPECT_EQ(root->child(root->numChildren() - 1)->name, "LevelCompletePopup")
      << "the last opened is in front";
}

}  // namespace
}  // namespace hv
