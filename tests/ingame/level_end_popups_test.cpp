// The popups at a level's end: what they show of what they were given, and where each button leads.
#include <gtest/gtest.h>

#include <algorithm>

#include "ingame/level_complete_popup.h"
#include "ingame/level_failed_popup.h"
#include "ingame/popup_fixture.h"
#include "platform/display/text.h"
#include "player/score_table.h"
#include "ui/number_format.h"
#include "ui/view_options.h"

namespace hv {
namespace {

// Checks the popups that end a level, won or lost. The score is compared with the catalogue's star
// limits of 1000, 2000 and 3000 and with the saved score table, and the results are read back from
// the display by object name. The way out is followed through events, where logged events and map
// requests stand in one list. Social hooks passed to the level-complete popup can show an extra
// area or hold back the way out, and the tests replace them with small functions that count or
// store the call.
class LevelCompletePopupTest : public test::PopupTest {
 protected:
  // Waits 1100 ms so that the buttons can be pressed on return. The hooks are optional; without
  // them a button leads straight to the map.
  std::shared_ptr<LevelCompletePopup> open(int score, LevelCompleteSocial social = {}) {
    auto popup =
        LevelCompletePopup::create(context(), *root, {.Score = score, .Level = 1}, std::move(social));
    rt.advance(1100);
    return popup;
  }
  // A missing object gives "(none)", so a comparison fails with a readable text where a null
  // pointer would end the whole run.
  std::string text(const std::string& name) {
    auto* t = dynamic_cast<Text*>(rt.find(name));
    return t ? t->text() : "(none)";
  }
};

TEST_F(LevelCompletePopupTest, ShowsTheStarsAndTheScoreOfTheGame) {
  struct Case {
    int score, stars;
  };
  // The limits are inclusive: 999 wins no star and 1000 wins the first. 2500 lies between the
  // second and third limits, and 12345 is far beyond the last.
  for (const Case c : {Case{999, 0}, Case{1000, 1}, Case{2500, 2}, Case{12345, 3}}) {
    auto popup = open(c.score);
    rt.advance(800);  // the last star pops in
    EXPECT_EQ(popup->stars(), c.stars) << c.score;
    for (int n = 1; n <= 3; ++n) {
      EXPECT_NE(rt.find("star_empty_" + std::to_string(n)), nullptr);
      DisplayObject* full = rt.find("star_full_" + std::to_string(n));
      EXPECT_EQ(full != nullptr, n <= c.stars) << "score " << c.score << " star " << n;
      if (full) {
        EXPECT_NEAR(full->alpha, 1, 0.01) << "the won star has popped in";
      }
    }
    EXPECT_EQ(text("score"), ToCommaValue(std::int64_t(c.score)));
    EXPECT_EQ(text("title"), "Level 1");
    EXPECT_EQ(text("subtitle"), "COMPLETED!");
    popup->removeSelf();
  }
  // The sounds of all four passes are in one list. The first pass wins no star, so it must have
  // stayed silent for "star1" to come first.
  EXPECT_EQ((std::vector<std::string>{sounds.begin(), sounds.begin() + 1}),
            std::vector<std::string>{"star1"});
}

TEST_F(LevelCompletePopupTest, ANewBestScoreGetsTheBadgeAndAnEqualOneDoesNot) {
  struct Case {
    std::vector<std::int64_t> table;
    int score;
    bool newBest;
  };
  // An empty table and a stored 0 both let a score of 10 count as a new best. Against a stored
  // 2000 only 2001 does, as the best has to be beaten and not just reached.
  for (const Case& c : {Case{{}, 10, true}, Case{{0}, 10, true}, Case{{2000}, 2000, false},
                        Case{{2000}, 1999, false}, Case{{2000}, 2001, true}}) {
    // The table is saved before the popup is created, since the popup knows right after creation
    // whether the score is a new best.
    ASSERT_TRUE(ScoreTable(c.table).save(files));
    int asked = 0;
    auto popup =
        LevelCompletePopup::create(context(), *root, {.Score = c.score, .Level = 1},
                                   {.beforeLeaving = [&](LevelCompletePopup&, std::function<void()>) {
                                     ++asked;
                                     // Returning false leaves the way out to the popup; returning
                                     // true would take it over.
                                     return false;
                                   }});
    EXPECT_EQ(popup->isNewBest(), c.newBest) << c.score;
    DisplayObject* badge = rt.find("newhighscore");
    EXPECT_EQ(badge != nullptr, c.newBest) << c.score;
    rt.advance(850);
    if (badge) {
      EXPECT_NEAR(badge->alpha, 0, 0.01) << "the badge waits 900 ms";
      rt.advance(600);
      EXPECT_NEAR(badge->xScale, 1, 0.01);
      EXPECT_NEAR(badge->alpha, 1, 0.01);
    }
    // Without a badge this brings the time to 1150 ms, enough for the menu button to take the tap.
    rt.advance(300);
    tapOn("menu_btn");
    EXPECT_EQ(asked, c.newBest ? 1 : 0) << "friends are looked for only after a new best";
    popup->removeSelf();
  }
}

TEST_F(LevelCompletePopupTest, EachButtonLeadsToTheMapWithItsOwnRecord) {
  struct Case {
    const char* button;
    const char* where;
  };
  // Next asks for the following level, 1 + 1 = 2, and restart for the same one, both to be played
  // at once. The menu button names the level without playing it, and close names none, which the
  // fixture writes as "-".
  for (const Case c : {Case{"next_btn", "map 2 play"}, Case{"restart", "map 1 play"},
                       Case{"menu_btn", "map 1"}, Case{"close", "map -"}}) {
    events.clear();
    auto popup = open(3000);
    tapOn(c.button);
    tapOn("restart");  // the buttons are off once one was pressed
    EXPECT_EQ(eventsWithout("Levels"), std::vector<std::string>{c.where}) << c.button;
    popup->removeSelf();
  }
}

TEST_F(LevelCompletePopupTest, SendsTheLevelsEventAndShowsTheSocialAreaAfterAMoment) {
  int shown = 0;
  auto popup = LevelCompletePopup::create(context(), *root, {.Score = 12499, .Level = 1},
                                          {.showSocialArea = [&](LevelCompletePopup& p) {
                                            EXPECT_EQ(p.params().Level, 1);
                                            ++shown;
                                          }});
  // The score is sent in whole thousands, so 12499 becomes 12000; the failed popup's 1500 becomes
  // 2000.
  EXPECT_EQ(events, std::vector<std::string>{R"(Levels {"completed":true,"level":1,"score":12000})"});
  // The hook is silent at 300 ms and has been called exactly once by 450 ms.
  rt.advance(300);
  EXPECT_EQ(shown, 0);
  rt.advance(150);
  EXPECT_EQ(shown, 1);
}

TEST_F(LevelCompletePopupTest, AFriendAnnouncementTakesOverTheWayOut) {
  std::function<void()> leave;
  auto popup = open(5000, {.beforeLeaving = [&](LevelCompletePopup&, std::function<void()> go) {
                      // Keeps the popup's own way out for later. As the hook returns true, nothing
                      // leaves until this function is called.
                      leave = std::move(go);
                      return true;
                    }});
  events.clear();
  tapOn("next_btn");
  EXPECT_TRUE(events.empty()) << "the announcement leaves when it is done";
  ASSERT_TRUE(leave);
  leave();
  EXPECT_EQ(events, std::vector<std::string>{"map 2 play"});
}

TEST_F(LevelCompletePopupTest, GoneWithItsSceneItLeavesNothingRunning) {
  open(3000);
  EXPECT_GT(rt.tweens().activeCount(), 0) << "the starbursts turn";
  // Takes the popup out through its parent, without its own closing steps, so its tweens and
  // timers have to end with the object.
  root->removeAll();
  rt.advance(20);
  EXPECT_EQ(rt.tweens().activeCount(), 0);
  EXPECT_EQ(rt.timers().activeCount(), 0);
}

class LevelFailedPopupTest : public test::PopupTest {};

TEST_F(LevelFailedPopupTest, ShowsTheLostLifeAndSendsTheLevelsEvent) {
  auto popup =
      LevelFailedPopup::create(context(), *root, {.Level = 2, .Score = 1500, .CleanupFunction = cleanup()});
  // No time has passed yet, so this is the scale at which the window starts to grow.
  EXPECT_FLOAT_EQ(popup->window().xScale, 0.4f);
  EXPECT_EQ(events, std::vector<std::string>{R"(Levels {"completed":false,"level":2,"score":2000})"});
  EXPECT_EQ(dynamic_cast<Text*>(rt.find("subtitle"))->text(), "FAILED!");
  EXPECT_EQ(dynamic_cast<Text*>(rt.find("message"))->text(), "You lost a life!");
  EXPECT_EQ(dynamic_cast<Text*>(rt.find("lifeLost"))->text(), "-1");
  EXPECT_NE(rt.find("lives_graphic"), nullptr);
}

TEST_F(LevelFailedPopupTest, EveryWayOutCleansUpTheSceneBeforeLeaving) {
  struct Case {
    const char* button;
    const char* where;
  };
  for (const Case c : {Case{"restart", "map 2 play"}, Case{"menu_btn", "map 2"}, Case{"close", "map 2"}}) {
    events.clear();
    auto popup =
        LevelFailedPopup::create(context(), *root, {.Level = 2, .Score = 0, .CleanupFunction = cleanup()});
    rt.advance(1100);
    tapOn(c.button);
    // A second tap after the first choice must add neither another clean-up nor another way out.
    tapOn("menu_btn");
    EXPECT_EQ(eventsWithout("Levels"), (std::vector<std::string>{"cleanup", c.where})) << c.button;
    popup->removeSelf();
  }
  EXPECT_EQ(boardTouches, 0);
}

// A won star drops onto its place with an overshoot; with reduced motion it settles without one.
TEST_F(LevelCompletePopupTest, AWonStarSettlesWithoutOvershootUnderReducedMotion) {
  for (const bool reduced : {false, true}) {
    SCOPED_TRACE(reduced ? "reduced motion" : "standard");
    PopupContext c = context();
    c.ui.view = [reduced] { return ViewOptions{.reducedMotion = reduced}; };
    auto popup = LevelCompletePopup::create(c, *root, {.Score = 1500, .Level = 1});
    DisplayObject* star = popup->findByName("star_full_1");
    ASSERT_NE(star, nullptr);
    // A score of 1500 wins only the first star. The time is moved to the start of its drop, so the
    // frames below catch the whole movement.
    rt.advance(600);  // the first star's drop begins
    // Starts above any scale expected here, so the first frame replaces it. The star shrinks down
    // to 1, which makes an overshoot a dip below 1 that shows only while it moves; hence the check
    // after every frame.
    float smallest = 10;
    for (int frame = 0; frame < 40; ++frame) {
      rt.advanceFrames(1);
      smallest = std::min(smallest, star->xScale);
    }
    EXPECT_NEAR(star->xScale, 1.f, 0.001f);
    if (reduced) {
      EXPECT_GE(smallest, 1.f - 0.001f);
    } else {
      EXPECT_LT(smallest, 0.98f) << "the standard drop overshoots";
    }
    popup->removeSelf();
  }
}

}  // namespace
}  // namespace hv
