// The tutorial of a level: its read, chain and booster steps, the dimmed board with only the named
// pieces usable, the finger along the chain, and that the tutorial spends no life.
#include <gtest/gtest.h>

#include "game/chain_input.h"
#include "game/game_scene.h"
#include "game/gravity.h"
#include "game/hud.h"
#include "game/tutorial.h"
#include "game_scene_fixture.h"

namespace hv::test {
namespace {

TutorialStep readStep(std::string message) {
  return TutorialStep{.message = std::move(message), .monsters = {}, .monsterCount = 0};
}

TutorialStep chainStep(std::vector<CellRef> cells, std::optional<int> count) {
  return TutorialStep{.message = "Chain these!", .monsters = std::move(cells), .monsterCount = count};
}

TutorialStep boosterStep(std::string booster) {
  return TutorialStep{
      .message = "Pick it!", .monsters = {}, .monsterCount = std::nullopt, .booster = booster};
}

// A board of stripes no chain of three can be drawn on, with row 7 columns 2 to 6 of kind 1.
LevelDefinition tutorialLevel(int number, std::vector<TutorialStep> steps) {
  LevelDefinition level = plainLevel(number);
  for (int r = 1; r <= 9; ++r) fixRow(level, r, r % 2 ? "2323232" : "4545454");
  level.tutorialTypes.erase(std::remove_if(level.tutorialTypes.begin(), level.tutorialTypes.end(),
                                           [](const FixedPiece& p) { return p.row == 7; }),
                            level.tutorialTypes.end());
  fixRow(level, 7, "2111113");
  level.tutorial = std::move(steps);
  return level;
}

// A scene whose booster bar is a fake: it hears which booster the tutorial offers and answers
// whether it could, as the real bar will.
class TutorialScene : public WatchedGameScene {
 public:
  using WatchedGameScene::WatchedGameScene;
  bool offerTutorialBooster(std::string_view name) override {
    offered.emplace_back(name);
    return barPresent;
  }
  bool barPresent = true;
  std::vector<std::string> offered;
};

class TutorialTest : public GameSceneTest {
 protected:
  TutorialScene& openTutorial(LevelDefinition level, bool barPresent = true, double ms = kSettled) {
    open(std::move(level), 0);  // registers the level; the scene is made anew below
    rt.scenes().registerScene("GameScene", [this, barPresent](const SceneParams& params) {
      auto made = std::make_shared<TutorialScene>(context, *catalogue.level(params.get<int>("Level", 0)));
      made->barPresent = barPresent;
      return made;
    });
    EXPECT_TRUE(rt.scenes().gotoScene("GameScene", SceneParams().set("Level", catalogue.count())));
    rt.advance(ms);
    return tutorialScene();
  }
  TutorialScene& tutorialScene() { return *static_cast<TutorialScene*>(rt.scenes().current()); }
  Tutorial& tutorial() { return *scene().tutorial; }
  std::string message() {
    auto* text = dynamic_cast<Text*>(rt.find("tutorialMessage"));
    return text ? text->text() : "";
  }
  void pressOkay(int finger = 0) {
    ASSERT_NE(tutorial().okayButton(), nullptr) << "no Okay! button";
    rt.advance(Tutorial::kPopupGrowMs);
    const Point p = HeadlessRuntime::positionOf(*tutorial().okayButton());
    rt.touchDown(p.x, p.y, finger);
    rt.touchUp(p.x, p.y, finger);
  }
  void play(std::vector<CellPosition> cells) {
    drawChain(std::move(cells));
    lift();
  }
  // In front of the shade in the piece layer.
  bool raised(int row, int column) {
    auto* piece = scene().pieceAt(row, column);
    return piece && tutorial().shade() && piece->index() > tutorial().shade()->index();
  }
};

TEST_F(TutorialTest, AReadStepWaitsForOkayThenPlayStarts) {
  openTutorial(tutorialLevel(5, {readStep("Reach the target!")}));
  EXPECT_TRUE(state().introMode);
  EXPECT_EQ(message(), "Reach the target!");
  EXPECT_EQ(soundCount("gift"), 1);
  ASSERT_NE(tutorial().shade(), nullptr);
  EXPECT_FLOAT_EQ(tutorial().shade()->alpha, Tutorial::kShadeAlpha);
  EXPECT_EQ(tutorial().shade()->width(), 644);
  EXPECT_TRUE(scene().hud->pauseButton()->isVisible);
  EXPECT_FALSE(scene().hud->pauseButton()->isEnabled());
  // Nothing on the board can be touched into a chain.
  play({{7, 2}, {7, 3}, {7, 4}});
  EXPECT_EQ(state().movesLeft, 20);
  EXPECT_EQ(kindAt(7, 3), 1);

  pressOkay();
  EXPECT_FALSE(state().introMode);
  EXPECT_EQ(rt.find("tutorialPopup"), nullptr);
  rt.advance(2000);
  EXPECT_EQ(rt.find("tutorialShade"), nullptr);
  EXPECT_EQ(state().sceneState, SceneState::Playing);
  EXPECT_TRUE(scene().hud->pauseButton()->isEnabled());
  play({{7, 2}, {7, 3}, {7, 4}});
  EXPECT_EQ(state().movesLeft, 19);
}

TEST_F(TutorialTest, AChainStepShowsItsPiecesAndTheFingerAndTakesOnlyThatChain) {
  openTutorial(tutorialLevel(1, {chainStep({{7, 2}, {7, 3}, {7, 4}}, 3), readStep("Well done!")}));
  ASSERT_NE(tutorial().currentStep(), nullptr);
  EXPECT_EQ(tutorial().okayButton(), nullptr);
  for (int c = 2; c <= 4; ++c) {
    EXPECT_TRUE(raised(7, c)) << c;
    EXPECT_TRUE(scene().pieceAt(7, c)->isSelectable) << c;
  }
  EXPECT_FALSE(raised(7, 5));
  EXPECT_FALSE(scene().pieceAt(7, 5)->isSelectable);
  // The finger shows the path, cell centre by cell centre.
  EXPECT_EQ(tutorial().fingerPath(), path({{7, 2}, {7, 3}, {7, 4}}));

  // A piece the step does not name joins nothing; the chain of the two named is cancelled.
  drawChain({{7, 3}, {7, 4}, {7, 5}});
  EXPECT_EQ(chainCells(), (std::vector<CellPosition>{{7, 3}, {7, 4}}));
  lift();
  EXPECT_TRUE(state().chain.empty());
  EXPECT_EQ(kindAt(7, 3), 1);
  EXPECT_TRUE(raised(7, 3));
  EXPECT_NE(tutorial().popup(), nullptr);

  play({{7, 2}, {7, 3}, {7, 4}});
  // Taken: the popup goes, the finger stops, the shade fades while the chain clears.
  EXPECT_EQ(tutorial().popup(), nullptr);
  EXPECT_FLOAT_EQ(tutorial().finger()->alpha, 0);
  rt.advance(300);
  EXPECT_FLOAT_EQ(tutorial().shade()->alpha, 0);
  rt.advance(3000);
  EXPECT_EQ(message(), "Well done!");
  EXPECT_FLOAT_EQ(tutorial().shade()->alpha, Tutorial::kShadeAlpha);
  // New Rororos come in behind the shade, out of reach.
  for (int c = 2; c <= 4; ++c) {
    EXPECT_FALSE(raised(7, c));
    EXPECT_FALSE(scene().pieceAt(7, c)->isSelectable);
  }
  EXPECT_GT(state().levelScore, 0);
}

TEST_F(TutorialTest, TheFingerGlidesAlongThePathAndStartsAgain) {
  openTutorial(tutorialLevel(1, {chainStep({{7, 2}, {7, 3}, {7, 4}}, 3)}));
  Image& finger = *tutorial().finger();
  EXPECT_FLOAT_EQ(finger.xScale, 0.5f);
  // The step appeared some time before; wait for the finger to have faded in at the first cell.
  for (int i = 0; i < 400 && finger.alpha < 1; ++i) rt.advanceFrames(1);
  ASSERT_FLOAT_EQ(finger.alpha, 1);
  EXPECT_NEAR(finger.x, at(7, 2).x, 8);
  // A frame's glide is 5 units at most.
  rt.advance(Tutorial::kFingerGlideMs);
  EXPECT_NEAR(finger.x, at(7, 3).x, 8);
  EXPECT_NEAR(finger.y, at(7, 3).y, 1);
  rt.advance(Tutorial::kFingerGlideMs);
  EXPECT_NEAR(finger.x, at(7, 4).x, 8);
  // It fades out at the last cell and starts again, hidden, at the first.
  rt.advance(Tutorial::kFingerFadeMs + 40);
  EXPECT_EQ(finger.x, at(7, 2).x);
  EXPECT_FLOAT_EQ(finger.alpha, 0);
}

struct LengthCase {
  const char* name;
  std::optional<int> monsterCount;
  int drawn;
  bool taken;
};

class TutorialChainLength : public TutorialTest, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(TutorialChainLength, AcceptsOnlyTheLengthTheStepAsksFor) {
  const LengthCase& c = GetParam();
  openTutorial(tutorialLevel(
      1, {chainStep({{7, 2}, {7, 3}, {7, 4}, {7, 5}, {7, 6}}, c.monsterCount), readStep("Next")}));
  std::vector<CellPosition> cells;
  for (int i = 0; i < c.drawn; ++i) cells.push_back({7, 2 + i});
  play(cells);
  EXPECT_EQ(tutorial().popup() == nullptr, c.taken);
  EXPECT_EQ(kindAt(7, 2) == 1, !c.taken || rt.find("tutorialShade") == nullptr);
  rt.advance(4000);
  EXPECT_EQ(message() == "Next", c.taken);
  // A chain step never offers Okay: it waits for its chain.
  if (!c.taken && c.monsterCount != 0) {
    EXPECT_EQ(tutorial().okayButton(), nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(Steps, TutorialChainLength,
                         ::testing::Values(LengthCase{"AllFiveWithoutCount", std::nullopt, 5, true},
                                           LengthCase{"ThreeOfFiveWithoutCount", std::nullopt, 3, false},
                                           LengthCase{"CountThreeTakesThree", 3, 3, true},
                                           LengthCase{"CountThreeTakesAllListed", 3, 5, true},
                                           LengthCase{"CountThreeRefusesFour", 3, 4, false},
                                           LengthCase{"CountZeroRefusesEverything", 0, 5, false}),
                         [](const auto& info) { return std::string(info.param.name); });

class TutorialWays : public TutorialTest, public ::testing::WithParamInterface<Way> {
 protected:
  void okayBy(Way way) {
    if (way != Way::Keys) {
      pressOkay();
      return;
    }
    ASSERT_NE(tutorial().okayButton(), nullptr) << "no Okay! button";
    rt.advance(Tutorial::kPopupGrowMs);
    EXPECT_TRUE(rt.sendRequest(AppRequest::Confirm));
  }
};

TEST_P(TutorialWays, ReadStepsAndAChainStepArePlayedInEveryWay) {
  const Way way = GetParam();
  openTutorial(
      tutorialLevel(1, {readStep("Hello!"), chainStep({{7, 2}, {7, 3}, {7, 4}}, 3), readStep("Well done!")}));
  okayBy(way);
  ASSERT_NE(tutorial().currentStep(), nullptr);
  EXPECT_EQ(tutorial().okayButton(), nullptr);

  // Too short for the step: refused, and the step stays.
  stepChain(way, {{7, 2}, {7, 3}});
  EXPECT_EQ(chainCells(), (std::vector<CellPosition>{{7, 2}, {7, 3}}));
  finishChain(way);
  EXPECT_TRUE(state().chain.empty());
  EXPECT_EQ(kindAt(7, 2), 1);
  EXPECT_NE(tutorial().popup(), nullptr);
  EXPECT_TRUE(raised(7, 2));

  stepChain(way, {{7, 2}, {7, 3}, {7, 4}});
  finishChain(way);
  EXPECT_EQ(tutorial().popup(), nullptr);
  rt.advance(3500);
  EXPECT_EQ(message(), "Well done!");
  EXPECT_GT(state().levelScore, 0);
  okayBy(way);
  EXPECT_FALSE(state().introMode);
  EXPECT_EQ(state().movesLeft, 20);  // level 1 spends none
}

TEST_F(TutorialTest, ATapOnAPieceTheStepDoesNotNameDropsTheChain) {
  taps = true;
  openTutorial(tutorialLevel(1, {chainStep({{7, 2}, {7, 3}, {7, 4}}, 3)}));
  tapCell(7, 3);
  tapCell(7, 4);
  tapCell(7, 5);  // kind 1 beside the last, but behind the shade
  EXPECT_TRUE(state().chain.empty());
  EXPECT_TRUE(raised(7, 3)) << "the step's pieces stay in front of the shade";
  EXPECT_NE(tutorial().popup(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Ways, TutorialWays, ::testing::ValuesIn(kWays),
                         [](const auto& info) { return std::string(wayName(info.param)); });

TEST_F(TutorialTest, CellsThatAreOnlyShownStandInFrontButTakeNoChain) {
  openTutorial(tutorialLevel(1, {chainStep({{7, 2}, {7, 3}, {7, 4}}, 0)}));
  EXPECT_TRUE(raised(7, 3));
  EXPECT_TRUE(tutorial().fingerPath().size() == 3);
  EXPECT_FLOAT_EQ(tutorial().finger()->alpha, 0);  // no finger: nothing to draw
  ASSERT_NE(tutorial().okayButton(), nullptr);
  play({{7, 2}, {7, 3}, {7, 4}});
  EXPECT_EQ(kindAt(7, 3), 1);
  EXPECT_TRUE(raised(7, 3));
  // Okay goes on, and a chain held at that moment goes with the step.
  drawChain({{7, 2}, {7, 3}});
  pressOkay(1);
  EXPECT_TRUE(state().chain.empty());
  EXPECT_FALSE(state().introMode);
}

TEST_F(TutorialTest, NoLifeIsStakedAndNoHiddenMoveSpentUntilTheTutorialEnds) {
  openTutorial(tutorialLevel(1, {chainStep({{7, 2}, {7, 3}, {7, 4}}, 3), readStep("Go!")}));
  play({{7, 2}, {7, 3}, {7, 4}});
  rt.advance(4000);
  EXPECT_FALSE(state().lifeInUse);
  EXPECT_EQ(lifeCalls, 0);
  EXPECT_EQ(state().movesLeft, 20);
  EXPECT_FALSE(scene().movesCounterVisible());
  // A close of the window during the tutorial quits without a warning: nothing is at stake. The
  // back key pauses nothing while the pause button is off.
  EXPECT_FALSE(scene().onAppRequest(AppRequest::Close));
  EXPECT_TRUE(scene().onAppRequest(AppRequest::Back));
  EXPECT_FALSE(logs.contains("PauseMenuPopup"));
  pressOkay();
  rt.advance(2000);
  ASSERT_EQ(state().sceneState, SceneState::Playing);
  EXPECT_FALSE(state().lifeInUse);
}

TEST_F(TutorialTest, ATutorialChainOfALevelWithVisibleMovesSpendsAMoveButStakesNoLife) {
  openTutorial(tutorialLevel(6, {chainStep({{7, 2}, {7, 3}, {7, 4}}, 3), readStep("Go!")}));
  play({{7, 2}, {7, 3}, {7, 4}});
  rt.advance(4000);
  EXPECT_EQ(state().movesLeft, 19);
  EXPECT_FALSE(state().lifeInUse);
  EXPECT_EQ(lifeCalls, 0);
}

TEST_F(TutorialTest, ASuspendDropsTheChainAndTheStepGoesOn) {
  openTutorial(tutorialLevel(1, {chainStep({{7, 2}, {7, 3}, {7, 4}}, 3), readStep("Go!")}));
  drawChain({{7, 2}, {7, 3}, {7, 4}});
  rt.sendSystemEvent(SystemEvent::Suspend);
  rt.sendSystemEvent(SystemEvent::Resume);
  EXPECT_TRUE(state().chain.empty());
  lift();
  EXPECT_EQ(kindAt(7, 3), 1);
  // The pieces stay in front of the shade, usable.
  EXPECT_TRUE(raised(7, 3));
  play({{7, 2}, {7, 3}, {7, 4}});
  rt.advance(4000);
  EXPECT_EQ(message(), "Go!");
}

TEST_F(TutorialTest, AStepOnATallBoardPointsAtThePiecesWhereTheViewShowsThem) {
  LevelDefinition level = plainLevel(22);
  level.levelSize = 11;
  level.GameInfo.type = ObjectiveType::Weed;
  level.GameInfo.amount = 1;
  level.map.push_back({1, 1, {mapObject("weed", MapObjectKind::Weed)}, std::nullopt});
  for (int r = 1; r <= 11; ++r) fixRow(level, r, r % 2 ? "2323232" : "4545454");
  level.tutorialTypes.erase(std::remove_if(level.tutorialTypes.begin(), level.tutorialTypes.end(),
                                           [](const FixedPiece& p) { return p.row == 10; }),
                            level.tutorialTypes.end());
  fixRow(level, 10, "2111113");
  level.tutorial = {chainStep({{10, 2}, {10, 3}, {10, 4}}, 3), readStep("Go!")};
  openTutorial(std::move(level), true, 8000);
  ASSERT_EQ(board().windowBottomRow, 3);
  ASSERT_NE(tutorial().currentStep(), nullptr);
  // The shade covers the screen over the board, wherever the piece layer has moved.
  const Point shadeAt = HeadlessRuntime::positionOf(*tutorial().shade());
  EXPECT_FLOAT_EQ(shadeAt.x, scene().screenCentre().x);
  EXPECT_FLOAT_EQ(shadeAt.y, scene().screenCentre().y);
  // The finger's points, on the screen, are the pieces'.
  Image& finger = *tutorial().finger();
  for (std::size_t i = 0; i < 3; ++i) {
    const Point piece = HeadlessRuntime::positionOf(*scene().pieceAt(10, 2 + int(i)));
    const Point point = finger.parent()->localToContent(tutorial().fingerPath()[i]);
    EXPECT_NEAR(point.x, piece.x, 0.5f);
    EXPECT_NEAR(point.y, piece.y, 0.5f);
  }
  EXPECT_TRUE(raised(10, 3));
  std::vector<Point> points;
  for (int c = 2; c <= 4; ++c) points.push_back(HeadlessRuntime::positionOf(*scene().pieceAt(10, c)));
  rt.drag(points);
  rt.advance(4000);
  EXPECT_EQ(message(), "Go!");
}

TEST_F(TutorialTest, ABoosterStepOffersItsBoosterAloneAndItsTargetsStepTakesOnlyItsCells) {
  TutorialScene& s = openTutorial(
      tutorialLevel(12, {boosterStep("Bomb"), chainStep({{7, 3}}, 1), readStep("A Bomb clears one!")}));
  EXPECT_EQ(s.offered, std::vector<std::string>{"Bomb"});
  EXPECT_EQ(tutorial().okayButton(), nullptr);
  EXPECT_NE(tutorial().popup(), nullptr);
  // Nothing on the board takes a chain while the booster is to be picked.
  play({{7, 2}, {7, 3}, {7, 4}});
  EXPECT_EQ(kindAt(7, 3), 1);

  // The bar's pick: the booster goes out and the step naming its target follows.
  state().sceneState = SceneState::Booster;
  s.showTutorialStep();
  EXPECT_EQ(message(), "Chain these!");
  board().forEachCell([](BoardCell& cell) {
    EXPECT_EQ(cell.isTutorial, cell.row == 7 && cell.column == 3) << cell.row << "," << cell.column;
  });
  EXPECT_TRUE(raised(7, 3));
  EXPECT_EQ(tutorial().fingerPath(), path({{7, 3}}));

  // Applied on that cell: its clearing, then the wait, then the settle shows the next step.
  auto piece = boardPiece(board().take(7, 3));
  piece->removeSelf();
  s.endTutorialBoosterStep();
  EXPECT_EQ(tutorial().popup(), nullptr);
  state().sceneState = SceneState::Waiting;
  s.gravity->settleBoard();
  rt.advance(3000);
  EXPECT_EQ(message(), "A Bomb clears one!");
  board().forEachCell([](BoardCell& cell) { EXPECT_FALSE(cell.isTutorial); });
  pressOkay();
  EXPECT_FALSE(state().introMode);
}

TEST_F(TutorialTest, WithoutABarToOfferTheBoosterItsStepsAreOnlyRead) {
  TutorialScene& s = openTutorial(
      tutorialLevel(12, {boosterStep("Bomb"), chainStep({{7, 3}}, 1), readStep("Clear the mud!")}), false);
  EXPECT_EQ(s.offered.size(), 1u);
  pressOkay();
  EXPECT_EQ(message(), "Clear the mud!");
  pressOkay();
  EXPECT_FALSE(state().introMode);
}

TEST_F(TutorialTest, ALevelWithoutATutorialStartsAtOnceWithoutAShade) {
  openTutorial(tutorialLevel(1, {}));
  EXPECT_FALSE(state().introMode);
  EXPECT_EQ(rt.find("tutorialShade"), nullptr);
  EXPECT_EQ(rt.find("tutorialPopup"), nullptr);
  EXPECT_EQ(soundCount("gift"), 0);
}

TEST_F(TutorialTest, LeavingDuringATutorialLeavesNothingRunning) {
  openTutorial(tutorialLevel(1, {chainStep({{7, 2}, {7, 3}, {7, 4}}, 3)}));
  ASSERT_GT(rt.tweens().activeCount(), 0);
  EXPECT_TRUE(rt.scenes().gotoScene("Empty", {}));
  rt.advance(1000);
  EXPECT_EQ(rt.tweens().activeCount(), 0);
  EXPECT_EQ(rt.timers().activeCount(), 0);
}

}  // namespace
}  // namespace hv::test
