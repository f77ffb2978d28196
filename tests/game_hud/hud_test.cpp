// The HUD of a level in play: the star meter, the moves counter, the counting score, the
// objective counter, the intro banner, the pause button and what teardown leaves behind.
#include <gtest/gtest.h>

#include <string>

#include "../game/game_scene_fixture.h"
#include "game/chain_resolution.h"
#include "game/hud.h"
#include "platform/particles/particle_description.h"
#include "ui/buttons.h"
#include "ui/progress_bar.h"

namespace hv::test {
namespace {

// Drives a level through the game's own entry points and reads the HUD after each change: points
// go in through addScore, objective counts through addToObjective, and moves through a drawn
// chain. Label texts for moves and objectives change at once, while the score text, the star masks
// and the bar's fill need time, so the tests advance the clock before reading those. Other tests
// cover the intro banner and the pause button, and the last group leaves the scene and checks that
// no timer or tween is still active.
class HudTest : public GameSceneTest {
 protected:
  Hud& hud() { return *scene().hud; }
  void addScore(int points) { scene().resolution->addScore(points); }
  // The mask offset shows how full a star is: it starts at kStarEmptyMaskY and drops by 75 times
  // the filled fraction. i counts from 0, while the sounds count from star1.
  float starMask(int i) { return hud().stars()[std::size_t(i)].full->maskY; }
  std::string scoreText() { return hud().scoreText()->text(); }
};

LevelDefinition starLevel() {
  auto level = plainLevel(6);
  // The steps are 3,000, 1,600 and 400 points wide, so a fraction measured from zero differs
  // clearly from one measured from the threshold before.
  level.Stars = {3000, 4600, 5000};
  level.GameInfo.amount = 1'000'000;  // out of reach: the level stays in play
  return level;
}

TEST_F(HudTest, StarsFillOnePerScoreChange) {
  open(starLevel());
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(starMask(i), Hud::kStarEmptyMaskY) << "star " << i + 1;

  addScore(1500);  // half of the first threshold
  rt.advance(1100);
  // 1,500 of 3,000 points is one half, so the mask has dropped by 37.5.
  EXPECT_NEAR(starMask(0), Hud::kStarEmptyMaskY - 75 * 0.5f, 0.01f);
  EXPECT_FALSE(hud().stars()[0].completed);

  addScore(1700);  // 3,200: the first star is won
  rt.advance(300);
  EXPECT_FLOAT_EQ(starMask(0), Hud::kStarFullMaskY);
  EXPECT_EQ(soundCount("star1"), 1);

  addScore(1400);  // 4,600: exactly the second threshold
  rt.advance(1100);
  // Reaching a threshold exactly is enough to win its star.
  EXPECT_FLOAT_EQ(starMask(1), Hud::kStarFullMaskY);
  EXPECT_EQ(soundCount("star2"), 1);
  EXPECT_FLOAT_EQ(starMask(2), Hud::kStarEmptyMaskY) << "the third waits for the next points";
  EXPECT_FALSE(hud().stars()[2].completed);

  addScore(100);  // a quarter of the way from 4,600 to 5,000
  rt.advance(1100);
  // The third star is measured from the second threshold: (4,700 - 4,600) / (5,000 - 4,600) =
  // 0.25, a drop of 18.75.
  EXPECT_NEAR(starMask(2), Hud::kStarEmptyMaskY - 75 * 0.25f, 0.01f);
  EXPECT_EQ(soundCount("star3"), 0);
}

TEST_F(HudTest, AJumpPastTwoThresholdsCompletesTheSecondStarAtTheNextChange) {
  open(starLevel());
  // 4,800 passes both 3,000 and 4,600, yet one score change completes one star. The second star
  // stays empty until the next change, even if that brings only 10 points.
  addScore(4800);
  rt.advance(1100);
  EXPECT_TRUE(hud().stars()[0].completed);
  EXPECT_FALSE(hud().stars()[1].completed);
  EXPECT_FLOAT_EQ(starMask(1), Hud::kStarEmptyMaskY);
  addScore(10);
  rt.advance(300);
  EXPECT_TRUE(hud().stars()[1].completed);
  EXPECT_FLOAT_EQ(starMask(1), Hud::kStarFullMaskY);
  // At 4,810 the third star's range has been entered, but this change was used up by the second
  // star, so its mask has not moved.
  EXPECT_FLOAT_EQ(starMask(2), Hud::kStarEmptyMaskY);
}

TEST_F(HudTest, AWonStarSparklesInTheHud) {
  std::vector<std::string> bursts;  // the descriptions' sources (the tests have no particle files)
  // Replaces the emitter factory before the level opens. It records which description was asked
  // for and returns an ordinary group named "burst" that the test can find and measure.
  context.makeEmitter = [&](Group* parent, const ParticleDescription& description) {
    bursts.push_back(description.name());
    auto emitter = rt.display().group(parent);
    emitter->name = "burst";
    return emitter;
  };
  open(starLevel());
  // Drops whatever was emitted while the level opened, so that the count below belongs to the
  // star.
  bursts.clear();
  addScore(3000);
  rt.advance(100);
  EXPECT_TRUE(bursts.empty()) << "the sparkle waits for the star to fill";
  rt.advance(200);
  ASSERT_EQ(bursts.size(), 1u);
  EXPECT_NE(bursts[0].find("area_powerup.json"), std::string::npos) << bursts[0];
  auto* burst = rt.find("burst");
  ASSERT_NE(burst, nullptr);
  // The burst hangs in the HUD layer, so it goes away with the HUD.
  EXPECT_EQ(burst->parent(), scene().layers.hud.get());
  EXPECT_FLOAT_EQ(burst->xScale, 0.5f);
  const Point star = HeadlessRuntime::positionOf(*hud().stars()[0].full);
  EXPECT_FLOAT_EQ(HeadlessRuntime::positionOf(*burst).x, star.x);
  EXPECT_FLOAT_EQ(HeadlessRuntime::positionOf(*burst).y, star.y);
}

struct MovesCase {
  int level;
  bool shown;
};

class HudMovesTest : public HudTest, public ::testing::WithParamInterface<MovesCase> {};

TEST_P(HudMovesTest, TheMovesBoxShowsFromLevelFive) {
  auto level = plainLevel(GetParam().level);
  level.Moves = 17;
  open(level);
  ASSERT_NE(hud().movesBox(), nullptr);
  // The box exists on early levels too and is merely hidden, which is why the pointer is checked
  // for all cases and the text just for the shown ones.
  EXPECT_EQ(HeadlessRuntime::isShown(*hud().movesBox()), GetParam().shown);
  EXPECT_EQ(HeadlessRuntime::isShown(*hud().movesCounter()), GetParam().shown);
  if (GetParam().shown) {
    EXPECT_EQ(hud().movesCounter()->text(), "17");
  }
}

// 4 and 5 stand on either side of the limit.
INSTANTIATE_TEST_SUITE_P(Levels, HudMovesTest,
                         ::testing::Values(MovesCase{1, false}, MovesCase{4, false}, MovesCase{5, true},
                                           MovesCase{9, true}));

TEST_F(HudTest, TheMovesCounterFollowsASpentMove) {
  auto level = plainLevel(5);
  // Three equal pieces in columns 1 to 3, the cells the chain below runs through.
  fixRow(level, 1, "1112345");
  open(level);
  drawChain({{1, 1}, {1, 2}, {1, 3}});
  lift();
  // One chain costs one move whatever its length, so 19 follows from a plain level's 20.
  EXPECT_EQ(hud().movesCounter()->text(), "19");
}

TEST_F(HudTest, TheScoreCountsUpToTheNewTotalWithSeparators) {
  open(starLevel());
  EXPECT_EQ(scoreText(), "0");
  addScore(12345);
  rt.advance(200);
  const std::string midway = scoreText();
  EXPECT_NE(midway, "0") << "it counts";
  EXPECT_NE(midway, "12,345") << "not yet there";
  rt.advance(850);
  // 1,050 ms after the points were added the count has reached its end.
  EXPECT_EQ(scoreText(), "12,345");

  // A new total while counting replaces the count and goes on from where the text is.
  addScore(1'000'000);
  rt.advance(100);
  addScore(655);
  rt.advance(1050);
  // 12,345 + 1,000,000 + 655 = 1,013,000. The second change comes 100 ms into the first count, so
  // points would be missing here if the replaced count took its total from the text shown at that
  // moment.
  EXPECT_EQ(scoreText(), "1,013,000");
}

TEST_F(HudTest, TheObjectiveLabelCountsTheObjective) {
  auto level = plainLevel(7);
  level.GameInfo.type = ObjectiveType::Mud;
  level.GameInfo.amount = 5;
  open(level);
  EXPECT_EQ(hud().objectiveLabel()->text(), "0/5");
  scene().addToObjective(2);
  EXPECT_EQ(hud().objectiveLabel()->text(), "2/5");
  // The percentage is the new target value, 2 / 5, and is there at once; the visible fill is
  // checked after 600 ms, when its mask has caught up.
  EXPECT_FLOAT_EQ(hud().objectiveBar()->currentPercentage(), 0.4f);
  rt.advance(600);
  auto& fill = hud().objectiveBar()->fill();
  EXPECT_FLOAT_EQ(fill.maskX, hud().objectiveBar()->maskXFor(0.4f));
}

TEST_F(HudTest, TheObjectiveLabelStopsAtItsTarget) {
  auto level = plainLevel(7);
  level.GameInfo.type = ObjectiveType::Weed;
  level.GameInfo.amount = 8;
  open(level);
  scene().addToObjective(7);
  EXPECT_EQ(hud().objectiveLabel()->text(), "7/8");
  // The finale's last wave clears two more weeds than the level asks for.
  scene().addToObjective(3);
  EXPECT_EQ(state().objective.count, 10) << "the count itself goes on";
  EXPECT_EQ(hud().objectiveLabel()->text(), "8/8");
  // 10 / 8 would be 1.25, so the bar's share is held at 1 just as the label is held at its target.
  EXPECT_FLOAT_EQ(hud().objectiveBar()->currentPercentage(), 1.f);
}

TEST_F(HudTest, AScoreLevelNamesItsTargetAndKeepsIt) {
  open(starLevel());
  EXPECT_EQ(hud().objectiveLabel()->text(), "1,000,000");
  addScore(2500);
  // A score objective shows its target alone, without a running count; progress appears in the
  // bar, here 2,500 / 1,000,000 = 0.0025.
  EXPECT_EQ(hud().objectiveLabel()->text(), "1,000,000");
  EXPECT_FLOAT_EQ(hud().objectiveBar()->currentPercentage(), 0.0025f);
}

// The icon expected for an objective type: the name of its picture and the scale it is drawn at.
struct IconCase {
  ObjectiveType type;
  std::string frame;
  float scale;
};

class HudIconTest : public HudTest, public ::testing::WithParamInterface<IconCase> {};

TEST_P(HudIconTest, TheIconNamesTheObjective) {
  auto level = plainLevel(8);
  level.GameInfo.type = GetParam().type;
  level.GameInfo.amount = 3;
  // 100 ms are enough, since the icon is in place before the intro has finished.
  open(level, 100);
  auto* icon = hud().objectiveIcon();
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->source().name, GetParam().frame);
  EXPECT_FLOAT_EQ(icon->xScale, GetParam().scale);
}

INSTANTIATE_TEST_SUITE_P(Objectives, HudIconTest,
                         ::testing::Values(IconCase{ObjectiveType::Unlock, "shovel", 0.35f},
                                           IconCase{ObjectiveType::Mud, "mud", 0.35f},
                                           IconCase{ObjectiveType::Weed, "weed", 0.37f},
                                           IconCase{ObjectiveType::Drop, "jewel", 0.6f},
                                           IconCase{ObjectiveType::Score, "game_star_full", 0.6f}));

TEST_F(HudTest, TheBannerSlidesInForTheIntroAndOutAgain) {
  auto level = plainLevel(6);
  level.Objective = "Score 10,000 points!";
  const float cx = rt.stage().contentSize().width / 2;
  const double made = rt.now();  // the scene is made at once and shown a moment later
  open(level, 0);
  // Moves the clock to a time counted from made, taking off what open has already used: with 60 ms
  // gone, until(100) advances 40. The times asked for must therefore rise.
  auto until = [&](double ms) { rt.advance(made + ms - rt.now()); };
  until(100);
  Group* banner = hud().banner();
  ASSERT_NE(banner, nullptr);
  // The banner waits 750 units left of the centre and ends 750 units right of it.
  EXPECT_FLOAT_EQ(banner->x, cx - 750);
  until(450);
  EXPECT_FLOAT_EQ(banner->x, cx - 750) << "it waits half a second";
  EXPECT_EQ(soundCount("whoosh"), 0);
  until(550);
  EXPECT_EQ(soundCount("whoosh"), 1);
  EXPECT_GT(banner->x, cx - 750);
  EXPECT_EQ(scene().pieceAt(1, 1), nullptr) << "the fill waits for the banner";
  until(1010);
  EXPECT_FLOAT_EQ(banner->x, cx);
  EXPECT_NE(scene().pieceAt(1, 1), nullptr) << "its arrival starts the fill";
  until(2450);
  EXPECT_FLOAT_EQ(banner->x, cx);
  EXPECT_EQ(soundCount("whoosh"), 1);
  // It rests in the centre until at least 2,450 ms and has left by 2,950, with a second whoosh on
  // the way.
  until(2950);
  EXPECT_EQ(soundCount("whoosh"), 2);
  EXPECT_FLOAT_EQ(banner->x, cx + 750);
}

TEST_F(HudTest, ThePauseButtonWorksOnlyOncePlayHasStarted) {
  // Stops 100 ms in, while the intro still runs and before play has begun.
  open(plainLevel(5), 100);
  Button* pause = hud().pauseButton();
  ASSERT_NE(pause, nullptr);
  EXPECT_FALSE(pause->isEnabled());
  EXPECT_EQ(pause->background->fillEffect.kind, FillEffect::Kind::Greyscale);
  // The position is read once and used for both taps, so the only difference between them is the
  // button's state.
  const Point at = HeadlessRuntime::positionOf(*pause);
  rt.tap(at.x, at.y);
  EXPECT_FALSE(logs.contains("Opening PauseMenuPopup")) << "a greyed button does nothing";

  rt.advance(kSettled);
  ASSERT_EQ(state().sceneState, SceneState::Playing);
  EXPECT_TRUE(pause->isEnabled());
  EXPECT_EQ(pause->background->fillEffect.kind, FillEffect::Kind::None);
  rt.tap(at.x, at.y);
  // The request to open the pause menu is read from the log, which also shows the arguments it was
  // made with.
  EXPECT_TRUE(logs.contains("Opening PauseMenuPopup (Level 5, showWarning false)"));
}

TEST_F(HudTest, ThePauseButtonGreysWhenTheMovesRunOut) {
  auto level = plainLevel(5);
  // With a single move, the one chain below uses up the level's supply.
  level.Moves = 1;
  fixRow(level, 1, "1112345");
  open(level);
  drawChain({{1, 1}, {1, 2}, {1, 3}});
  lift();
  rt.advance(kSettled);
  EXPECT_EQ(scene().outOfMovesCalls, 1);
  // The watched scene records the call instead of greying; the scene's own path greys.
  scene().GameScene::outOfMoves();
  EXPECT_FALSE(hud().pauseButton()->isEnabled());
}

// A moment at which to leave the scene: how many milliseconds it has been open and how many points
// are added just before, 0 meaning none. when becomes the test's name.
struct TeardownCase {
  const char* when;
  double openFor;
  int points;
};

class HudTeardownTest : public HudTest, public ::testing::WithParamInterface<TeardownCase> {};

TEST_P(HudTeardownTest, TeardownLeavesNoHudTimerOrTweenRunning) {
  open(starLevel(), GetParam().openFor);
  if (GetParam().points > 0) addScore(GetParam().points);
  // Long enough for the score count to start and far short of the time it needs to finish.
  rt.advance(50);
  // Something must be running at this moment, or the zero counts after leaving would prove
  // nothing.
  EXPECT_GT(rt.timers().activeCount(), 0);
  // Changing scene is what tears the HUD down; the 100 ms after it give the change time to finish.
  rt.scenes().gotoScene("Empty");
  rt.advance(100);
  EXPECT_EQ(rt.timers().activeCount(), 0);
  EXPECT_EQ(rt.tweens().activeCount(), 0);
  EXPECT_EQ(rt.find("hud"), nullptr);
}

// 2,550 ms falls inside the banner's way out, and 4,000 points pass the first threshold of 3,000,
// so a star fills while the score counts.
INSTANTIATE_TEST_SUITE_P(Moments, HudTeardownTest,
                         ::testing::Values(TeardownCase{"banner waiting", 100, 0},
                                           TeardownCase{"banner leaving", 2550, 0},
                                           TeardownCase{"score counting and a star filling", 6000, 4000}),
                         [](const auto& info) {
                           std::string name = info.param.when;
                           // GoogleTest accepts no spaces in a test name, so they become
                           // underscores.
                           for (char& c : name)
                             if (c == ' ') c = '_';
                           return name;
                         });

}  // namespace
}  // namespace hv::test
