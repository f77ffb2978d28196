// Buttons light up under the finger that pressed them, act when it lifts while lit, keep the touch
// while held, and a disabled one does nothing (a newButton still blocks what lies behind it).
#include "ui/buttons.h"

#include <gtest/gtest.h>

#include "levels/level_catalogue.h"
#include "platform/files.h"
#include "platform/headless_runtime.h"
#include "player/score_table.h"
#include "support/temp_dir.h"

namespace hv {
namespace {

// The fixture stacks two things on the stage: a rectangle covering all of it, which counts the
// touches that get through, and one button in front of it. Tests drive fingers through rt and then
// compare released, sounds and behindTouches.
class ButtonsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Something behind the buttons that notes every touch it gets.
    behind = rt.display().rect(&rt.stage(), 320, 568, 640, 1136);
    // Only Began is counted, so one tap that gets through adds one, not two for its down and up.
    behind->setTouchListener([this](const TouchEvent& e) {
      if (e.phase == TouchPhase::Began) ++behindTouches;
      return true;
    });
    // A 200 x 100 button centred on (320, 500).
    button = newButton(ui, &rt.stage(), {.onRelease = [this](Button&) { ++released; }});
    // The rectangle sits at the button's own origin, so placing the button at (320, 500)
    // afterwards makes it span 220..420 by 450..550. The tests' coordinates rest on these numbers.
    rt.display().rect(button.get(), 0, 0, 200, 100);
    button->x = 320;
    button->y = 500;
  }

  // Declared before ui and the shapes because ui's initialiser uses it, and destroyed after them
  // for the same reason in reverse.
  HeadlessRuntime rt;
  std::vector<std::string> sounds;
  // Each sound a button asks for lands here in order, and a volume other than 1 fails the test
  // that caused it.
  UiContext ui{rt, [this](std::string_view id, float volume) {
                 EXPECT_FLOAT_EQ(volume, 1.0f);
                 sounds.emplace_back(id);
               }};
  std::shared_ptr<Rect> behind;
  std::shared_ptr<Button> button;
  int released = 0;
  int behindTouches = 0;
};

TEST_F(ButtonsTest, PressLightsUpAndReleaseInsideActs) {
  rt.touchDown(330, 510);
  EXPECT_TRUE(button->isHighlighted());
  EXPECT_TRUE(button->isFocus());
  EXPECT_EQ(sounds, std::vector<std::string>{"btn_press"});
  // A thousand milliseconds lets the growth finish, so the scale can be compared with its end
  // value of 1.15.
  rt.advance(1000);
  EXPECT_NEAR(button->xScale, 1.15f, 0.01f);
  EXPECT_EQ(released, 0) << "a button acts on release, not on press";

  rt.touchUp(330, 510);
  EXPECT_EQ(released, 1);
  EXPECT_FALSE(button->isHighlighted());
  EXPECT_FALSE(button->isFocus());
  EXPECT_EQ(sounds, (std::vector<std::string>{"btn_press", "btn_release"}));
  EXPECT_EQ(rt.touches().focus(0), nullptr) << "the touch is given back";
  rt.advance(1000);
  EXPECT_NEAR(button->xScale, 1.0f, 0.01f);
  EXPECT_EQ(behindTouches, 0);
}

TEST_F(ButtonsTest, TheReachIsALittleMoreThanTheButtonItself) {
  struct Case {
    float x, y;
    bool acts;
  };
  // The button spans 220..420 x 450..550; it reaches 140 units left and right and 70 up and down.
  for (const Case c : {Case{455, 500, true}, Case{465, 500, false}, Case{320, 565, true},
                       Case{320, 575, false}, Case{185, 435, true}, Case{170, 500, false}}) {
    // All cases share one button, so the count starts again for each. Around the centre (320, 500)
    // the edges lie at x 180 and 460, y 430 and 570: 455 acts and 465 does not, 565 acts and 575
    // does not. Case (185, 435) shows that the corner belongs to the reach too.
    released = 0;
    rt.touchDown(320, 500);
    rt.touchMove(c.x, c.y);
    EXPECT_EQ(button->isHighlighted(), c.acts) << c.x << "," << c.y;
    rt.touchUp(c.x, c.y);
    EXPECT_EQ(released, c.acts ? 1 : 0) << "released at " << c.x << "," << c.y;
  }
}

TEST_F(ButtonsTest, SlidingOffDarkensAndReleasingOutsideDoesNotAct) {
  rt.touchDown(320, 500);
  // 900 is 400 below the centre, far past the reach of 70, yet still on the rectangle behind,
  // which would count a touch if it got one.
  rt.touchMove(320, 900);
  EXPECT_FALSE(button->isHighlighted());
  EXPECT_TRUE(button->isFocus()) << "the button keeps the touch wherever the finger goes";
  EXPECT_EQ(rt.touches().focus(0), button);
  rt.touchUp(320, 900);
  EXPECT_EQ(released, 0);
  EXPECT_EQ(behindTouches, 0) << "what lies under the finger never got the touch";
  EXPECT_EQ(sounds, std::vector<std::string>{"btn_press"}) << "no release sound without an action";
}

TEST_F(ButtonsTest, SlidingBackInLightsAgainAndActs) {
  rt.touchDown(320, 500);
  rt.touchMove(320, 900);
  rt.touchMove(330, 505);
  EXPECT_TRUE(button->isHighlighted());
  rt.touchUp(330, 505);
  EXPECT_EQ(released, 1);
  // The press sound belongs to lighting up, not to the finger going down, so sliding back in plays
  // it a second time.
  EXPECT_EQ(sounds, (std::vector<std::string>{"btn_press", "btn_press", "btn_release"}));
}

// A button answers only for the touch it holds: a finger that went down elsewhere passes over it
// and lifts on it without lighting it, acting, or being kept from what lies behind.
TEST_F(ButtonsTest, ATouchBegunElsewherePassesOverTheButton) {
  std::vector<TouchPhase> behindPhases;
  // This takes the place of the fixture's counting listener, as the test needs the phases and not
  // just a count of Began.
  behind->setTouchListener([&](const TouchEvent& e) {
    behindPhases.push_back(e.phase);
    return true;
  });
  // The touch starts below the button's reach, which ends at y 570, so the rectangle gets its
  // Began and must go on getting the rest.
  rt.touchDown(320, 900);
  rt.touchMove(320, 500);
  rt.touchUp(320, 500);
  EXPECT_FALSE(button->isHighlighted());
  EXPECT_EQ(released, 0);
  EXPECT_EQ(behindPhases, (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended}));
}

TEST_F(ButtonsTest, ASecondFingerNeitherLightsNorReleasesAButtonHeldByTheFirst) {
  // The last argument tells the fingers apart: 1 holds the button throughout, while 2 only visits.
  rt.touchDown(320, 500, 1);
  rt.touchMove(320, 900, 1);  // slid off: dark, still held
  ASSERT_FALSE(button->isHighlighted());
  rt.touchDown(320, 950, 2);
  rt.touchMove(320, 500, 2);
  EXPECT_FALSE(button->isHighlighted()) << "the second finger over it does not light it";
  rt.touchUp(320, 500, 2);
  EXPECT_EQ(released, 0);
  EXPECT_TRUE(button->isFocus()) << "the first finger still holds it";
  // Back over the button, the holding finger still acts, so the second finger's visit and lift
  // took nothing from it.
  rt.touchMove(320, 500, 1);
  rt.touchUp(320, 500, 1);
  EXPECT_EQ(released, 1);
  EXPECT_FALSE(button->isFocus());
}

TEST_F(ButtonsTest, ADisabledButtonSwallowsTheTouchAndDoesNothing) {
  button->setEnabled(false);
  rt.tap(320, 500);
  EXPECT_EQ(released, 0);
  EXPECT_FALSE(button->isHighlighted());
  EXPECT_TRUE(sounds.empty());
  // Compare CreateButtonTest, where a disabled object lets the same tap through to the rectangle.
  EXPECT_EQ(behindTouches, 0) << "a disabled newButton still blocks what lies behind it";
}

TEST_F(ButtonsTest, AButtonDisabledWhileHeldDoesNotAct) {
  rt.touchDown(320, 500);
  // Disabling comes between press and release, so the button has to check again when the finger
  // lifts. It must also give up the touch, or the next assertion would find finger 0 still bound
  // to it.
  button->setEnabled(false);
  rt.touchUp(320, 500);
  EXPECT_EQ(released, 0);
  EXPECT_EQ(rt.touches().focus(0), nullptr);
}

TEST_F(ButtonsTest, ACancelledTouchDarkensWithoutActing) {
  rt.touchDown(320, 500);
  // The cancel comes inside the reach, where a lift would have acted, so the phase alone makes the
  // difference.
  rt.touchCancel(320, 500);
  EXPECT_EQ(released, 0);
  EXPECT_FALSE(button->isHighlighted());
  EXPECT_FALSE(button->isFocus());
}

TEST_F(ButtonsTest, SetHighlightRemembersTheScaleItStartedFrom) {
  button->xScale = button->yScale = 0.5f;
  button->setHighlight(true);
  // If a second call took the current scale as its start, the growth would build on itself and the
  // way back to 0.5 would be lost.
  button->setHighlight(true);  // already lit: nothing happens
  EXPECT_EQ(sounds.size(), 1u);
  rt.advance(1000);
  // Growth multiplies the starting scale: 0.5 x 1.15 = 0.575.
  EXPECT_NEAR(button->xScale, 0.575f, 0.005f);
  button->setHighlight(false);
  rt.advance(1000);
  EXPECT_NEAR(button->xScale, 0.5f, 0.005f);
  // Finished tweens must be gone from the list, not merely at rest.
  EXPECT_EQ(rt.tweens().activeCount(), 0);
}

TEST_F(ButtonsTest, AButtonMayRemoveItselfWhenItActs) {
  // The button leaves the stage from inside its own callback, so the code that called it must keep
  // it alive until it returns.
  button->onRelease = [](Button& b) { b.removeSelf(); };
  std::weak_ptr<Button> weak = button;
  // With the fixture's reference dropped, any owner left after the tap and the second that follows
  // would keep weak from expiring, a tween still holding the button for instance.
  button.reset();
  rt.tap(320, 500);
  rt.advance(1000);
  EXPECT_TRUE(weak.expired());
}

TEST_F(ButtonsTest, NewButtonBuildsWhatItIsAskedFor) {
  auto full = newButton(ui, &rt.stage(),
                        {.background = "green_button",
                         .label = ButtonLabel{.text = "Resume", .size = 40, .colour = {1, 0, 0, 1}}});
  ASSERT_NE(full->background, nullptr);
  EXPECT_EQ(full->icon, nullptr);
  ASSERT_NE(full->label, nullptr);
  EXPECT_EQ(full->label->text(), "Resume");
  EXPECT_FLOAT_EQ(full->label->fontSize(), 40);
  EXPECT_EQ(full->label->color, (Color{1, 0, 0, 1}));
  EXPECT_EQ(full->numChildren(), 2);
  EXPECT_EQ(full->child(0), full->background) << "the label stands on the background";
}

// CreateButton turns an existing object into a button and hands back its state, instead of
// building a new Button. This fixture takes the inherited button off the stage and wraps a plain
// rectangle at (320, 800).
class CreateButtonTest : public ButtonsTest {
 protected:
  void SetUp() override {
    ButtonsTest::SetUp();
    button->removeSelf();
    picture = rt.display().rect(&rt.stage(), 320, 800, 100, 100);
    state = CreateButton(ui, picture, [this](DisplayObject& o) {
      EXPECT_EQ(&o, picture.get());
      ++released;
    });
  }
  std::shared_ptr<Rect> picture;
  std::shared_ptr<ButtonState> state;
};

TEST_F(CreateButtonTest, ActsSilentlyOnReleaseInside) {
  rt.touchDown(320, 800);
  EXPECT_TRUE(state->isHighlighted);
  EXPECT_TRUE(state->isFocus);
  // 200 below the centre of a picture 100 high is outside its reach, so the light goes out until
  // the finger returns.
  rt.touchMove(320, 1000);
  EXPECT_FALSE(state->isHighlighted);
  rt.touchMove(330, 810);
  rt.touchUp(330, 810);
  EXPECT_EQ(released, 1);
  EXPECT_TRUE(sounds.empty()) << "a made button plays no sounds";
}

TEST_F(CreateButtonTest, ADisabledObjectLetsTheTouchThrough) {
  state->isEnabled = false;
  rt.tap(320, 800);
  EXPECT_EQ(released, 0);
  EXPECT_EQ(behindTouches, 1);
}

// One catalogue level with thresholds 1000, 2000 and 3000, and a folder of its own for the
// best-score file, so no test sees another's scores.
class StarsTest : public ::testing::Test {
 protected:
  StarsTest() {
    LevelDefinition level;
    level.number = 1;
    level.Stars = {1000, 2000, 3000};
    catalogue.levels.push_back(level);
  }
  test::TempDir dir;
  Files files{{.resourceDir = dir.path(), .documentsDir = dir.path(), .temporaryDir = dir.path()}};
  LevelCatalogue catalogue;
};

TEST_F(StarsTest, AScoreEqualToAThresholdEarnsThatStar) {
  struct Case {
    std::int64_t score;
    int stars;
  };
  // Each threshold is tried one point below and exactly on it: 1999 earns one star, 2000 earns
  // two. Scores far above the last one stay at three.
  for (const Case c : {Case{0, 0}, Case{999, 0}, Case{1000, 1}, Case{1999, 1}, Case{2000, 2}, Case{2999, 2},
                       Case{3000, 3}, Case{50000, 3}}) {
    EXPECT_EQ(GetStarsForLevel(catalogue, files, 1, c.score), c.stars) << c.score;
    EXPECT_EQ(GetStarsForLevel(catalogue, 1, c.score), c.stars) << c.score << " without the file";
  }
}

TEST_F(StarsTest, WithoutAScoreTheBestScoreIsReadAnewEachTime) {
  EXPECT_EQ(GetStarsForLevel(catalogue, files, 1), 0) << "no best-score file";
  // The table's first entry is level 1's best score: 2500 lies between 2000 and 3000, hence two
  // stars. Saving 3100 over it must show at the next call, so a remembered result would fail here.
  ASSERT_TRUE(ScoreTable({2500}).save(files));
  EXPECT_EQ(GetStarsForLevel(catalogue, files, 1), 2);
  ASSERT_TRUE(ScoreTable({3100}).save(files));
  EXPECT_EQ(GetStarsForLevel(catalogue, files, 1), 3);
}

TEST_F(StarsTest, ALevelThatDoesNotExistEarnsNothing) {
  // Level 2 has a saved score here but no entry in the catalogue, so the zero comes from the
  // missing level and not from a missing score.
  ASSERT_TRUE(ScoreTable({5000, 5000}).save(files));
  EXPECT_EQ(GetStarsForLevel(catalogue, files, 2, 5000), 0);
  EXPECT_EQ(GetStarsForLevel(catalogue, files, 0, 5000), 0);
  EXPECT_EQ(GetStarsForLevel(catalogue, 2, 5000), 0);
}

TEST(DistanceBetweenPointsTest, IsTheStraightLineDistance) {
  // The sides are 3 and 4, so the distance is 5.
  EXPECT_FLOAT_EQ(DistanceBetweenPoints(1, 2, 4, 6), 5);
  EXPECT_FLOAT_EQ(DistanceBetweenPoints(3, 3, 3, 3), 0);
}

}  // namespace
}  // namespace hv
