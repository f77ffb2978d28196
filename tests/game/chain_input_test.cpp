/*
 * Sends touches to an open level and checks how a chain grows, shrinks, is cancelled or becomes a
 * move. Drawing leaves the finger down, so a test can look at the chain before lift() ends it. A
 * lifted chain of three or more is a move and holds the scene in Waiting until the board has
 * settled, so time must be advanced before the next chain is drawn; a shorter one is dropped and
 * play simply continues.
 */
#include "game/idle_hint.h"
#include "game_scene_fixture.h"

namespace hv::test {
namespace {

using Cells = std::vector<CellPosition>;

class ChainDrawing : public GameSceneTest {
 protected:
  // Rows 1 and 3 are all of kind 1. Row 2 alternates, so its odd columns can join such a chain and
  // its even columns cannot.
  LevelDefinition striped(int number = 5) {
    auto level = plainLevel(number);
    fixRow(level, 1, "1111111");
    fixRow(level, 2, "1212121");
    fixRow(level, 3, "1111111");
    level.GameInfo.types = {4, 5};
    return level;
  }
};

TEST_F(ChainDrawing, DiagonalStepsCountAndTwoCellsAwayDoNot) {
  open(striped());
  drawChain({{1, 2}, {2, 3}});
  EXPECT_EQ(chainCells(), (Cells{{1, 2}, {2, 3}}));
  lift();
  drawChain({{1, 1}, {1, 3}});
  EXPECT_EQ(chainCells(), (Cells{{1, 1}}));
  lift();
  drawChain({{1, 1}, {1, 2}, {1, 3}});  // passing over the piece between
  EXPECT_EQ(chainCells(), (Cells{{1, 1}, {1, 2}, {1, 3}}));
}

// The piece at (2,2) is of kind 2 and is skipped without ending the chain; (1,2) then joins
// because it borders (1,1), the last piece that did join.
TEST_F(ChainDrawing, OnlyOneKindJoins) {
  open(striped());
  drawChain({{1, 1}, {2, 2}, {1, 2}});
  EXPECT_EQ(chainCells(), (Cells{{1, 1}, {1, 2}}));
}

// Returning to the second-last piece takes one piece off and returning to the third-last takes
// two. Pieces that come off can be selected again.
TEST_F(ChainDrawing, BackingUpByOneAndByTwoAndNoLoops) {
  open(striped());
  drawChain({{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 3}});
  EXPECT_EQ(chainCells(), (Cells{{1, 1}, {1, 2}, {1, 3}}));
  EXPECT_TRUE(scene().pieceAt(1, 4)->isSelectable);
  // Puts (1,4) back as the fourth piece, which makes (1,2) the third-last.
  rt.touchMove(at(1, 4).x, at(1, 4).y);
  rt.touchMove(at(1, 2).x, at(1, 2).y);  // the third-last: two come off
  EXPECT_EQ(chainCells(), (Cells{{1, 1}, {1, 2}}));
  // Backing up plays the combo sound of the length that remains, here two.
  EXPECT_EQ(sounds.back().first, "combo2");
  lift();

  drawChain({{1, 2}, {1, 3}, {1, 4}, {2, 3}, {1, 2}});  // (1,2) lies three back: no loop
  EXPECT_EQ(chainCells(), (Cells{{1, 2}, {1, 3}, {1, 4}, {2, 3}}));
}

// A link joins two neighbouring pieces of the chain, so three pieces have two links. A piece in
// the chain is not selectable.
TEST_F(ChainDrawing, EachPieceThatJoinsPlaysItsComboAndGetsALink) {
  open(striped());
  sounds.clear();
  drawChain({{1, 1}, {1, 2}, {1, 3}});
  EXPECT_EQ(sounds, (std::vector<std::pair<std::string, float>>{
                        {"combo1", 0.8f}, {"combo2", 0.8f}, {"combo3", 0.8f}}));
  EXPECT_EQ(countTagged("joining"), 2);
  auto* link = rt.findAll("joining").front();
  EXPECT_FLOAT_EQ(link->xScale, 92.f / 200.f);
  EXPECT_FLOAT_EQ(link->yScale, 0.6f);
  EXPECT_FALSE(scene().pieceAt(1, 2)->isSelectable);
}

// Below three pieces, lifting undoes everything the drawing did: the links go, the pieces become
// selectable again, and neither a move nor the life is spent.
TEST_F(ChainDrawing, AChainOfTwoCancelsWithoutAMove) {
  open(striped());
  drawChain({{1, 1}, {1, 2}});
  lift();
  EXPECT_TRUE(logs.contains("Cancel selected objects."));
  EXPECT_EQ(state().movesLeft, 20);
  EXPECT_FALSE(state().lifeInUse);
  EXPECT_EQ(lifeCalls, 0);
  EXPECT_TRUE(state().chain.empty());
  EXPECT_TRUE(scene().pieceAt(1, 1)->isSelectable);
  EXPECT_EQ(countTagged("joining"), 0);
  EXPECT_EQ(state().sceneState, SceneState::Playing);
}

TEST_F(ChainDrawing, AChainOfThreeIsAMoveAndPutsTheLifeAtStake) {
  open(striped());
  drawChain({{1, 1}, {1, 2}, {1, 3}});
  rt.touchUp(at(1, 3).x, at(1, 3).y);  // lifted over a piece: the same as over empty space
  EXPECT_EQ(state().movesLeft, 19);
  EXPECT_TRUE(state().lifeInUse);
  EXPECT_EQ(lifeCalls, 1);
  EXPECT_EQ(state().sceneState, SceneState::Waiting);
  // Gives the board time to settle; the second chain needs the scene back in Playing.
  rt.advance(3000);
  EXPECT_EQ(state().sceneState, SceneState::Playing);
  drawChain({{1, 1}, {1, 2}, {1, 3}});
  lift();
  EXPECT_EQ(lifeCalls, 1);  // only the first move of the level
}

// The same chain costs a move on level 5, the default of striped().
TEST_F(ChainDrawing, LevelsOneToFourSpendNoMoves) {
  open(striped(4));
  drawChain({{1, 1}, {1, 2}, {1, 3}});
  lift();
  EXPECT_EQ(state().movesLeft, 20);
}

TEST_F(ChainDrawing, EverySeventhPieceGetsABonusMarkerFromLevelThree) {
  open(striped(3));
  // Along row 1, up the right edge and back along row 3.
  Cells snake = {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}, {2, 7}, {3, 7},
                 {3, 6}, {3, 5}, {3, 4}, {3, 3}, {3, 2}, {3, 1}, {2, 1}, {2, 3}};
  // Forgets the sounds of opening the level so that only those of the chain are counted.
  sounds.clear();
  drawChain(snake);
  EXPECT_EQ(chainCells().size(), 16u);  // (2,3) is not next to (2,1)
  // The finger is already on (2,1), the last piece, so nothing changes. (1,2) borders it
  // diagonally and is of the right kind, so only its being in the chain keeps it out.
  rt.touchMove(at(2, 1).x, at(2, 1).y);
  rt.touchMove(at(1, 2).x, at(1, 2).y);  // in the chain already, far back: ignored
  EXPECT_EQ(chainCells().size(), 16u);
  // Sixteen pieces hold two full sevens: the markers come at the 7th and the 14th.
  EXPECT_EQ(soundCount("bonus_1"), 1);
  EXPECT_EQ(soundCount("bonus_2"), 1);
  EXPECT_EQ(countTagged("bonus"), 2);
  EXPECT_EQ(soundCount("combo16"), 1);
}

// Combo sounds stop counting at 16, so the 16th and the 17th piece play the same one. Row 2 must
// be all of kind 1 here because the snake runs through it.
TEST_F(ChainDrawing, TheSeventeenthPieceAlsoPlaysCombo16) {
  auto level = striped(3);
  level.tutorialTypes.clear();
  fixRow(level, 1, "1111111");
  fixRow(level, 2, "1111111");
  fixRow(level, 3, "1111111");
  open(level);
  Cells snake;
  for (int r = 1; r <= 3; ++r)
    for (int i = 1; i <= 7; ++i) snake.push_back({r, r % 2 ? i : 8 - i});
  snake.resize(17);
  sounds.clear();
  drawChain(snake);
  EXPECT_EQ(chainCells().size(), 17u);
  EXPECT_EQ(soundCount("combo16"), 2);
}

TEST_F(ChainDrawing, NoBonusMarkerOnLevelTwo) {
  open(striped(2));
  sounds.clear();
  drawChain({{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}});
  EXPECT_EQ(countTagged("bonus"), 0);
  EXPECT_EQ(soundCount("bonus_1"), 0);
}

// The lift after resuming finds no chain, so it spends no move even though three pieces had been
// drawn.
TEST_F(ChainDrawing, SuspendingTheGameCancelsTheChain) {
  open(striped());
  drawChain({{1, 1}, {1, 2}, {1, 3}});
  rt.sendSystemEvent(SystemEvent::Suspend);
  EXPECT_TRUE(state().chain.empty());
  EXPECT_TRUE(logs.contains("Cancel selected objects."));
  rt.sendSystemEvent(SystemEvent::Resume);
  lift();
  EXPECT_EQ(state().movesLeft, 20);
  EXPECT_EQ(state().sceneState, SceneState::Playing);
}

// The second argument shortens the wait after opening, so the touches arrive before the scene is
// Playing.
TEST_F(ChainDrawing, NothingReactsBeforePlayStarts) {
  open(striped(), 2000);
  drawChain({{1, 1}, {1, 2}, {1, 3}});
  EXPECT_TRUE(state().chain.empty());
}

TEST_F(ChainDrawing, DrawingPausesTheHintTimerAndCancellingResumesIt) {
  open(striped());
  ASSERT_TRUE(scene().hints->isArmed());
  drawChain({{1, 1}, {1, 2}});
  // Far longer than a pause in drawing would last; the hint pieces must still not glow while the
  // finger is down.
  rt.advance(10000);
  for (auto* p : state().hintPieces)
    EXPECT_FLOAT_EQ(static_cast<Rororo*>(p)->rororo->fillEffect.exposure, 0.f);
  lift();
  EXPECT_TRUE(scene().hints->isArmed());
}

// The chain owns the touch that began it: wherever that finger goes (over the pause button, the
// bars), its end resolves the chain, and no other finger draws into it.
TEST_F(ChainDrawing, AChainLiftedOverThePauseButtonIsResolvedAndPlayGoesOn) {
  open(striped());
  auto* pause = rt.find("pauseButton");
  ASSERT_NE(pause, nullptr);
  const Point over = HeadlessRuntime::positionOf(*pause);
  drawChain({{1, 1}, {1, 2}, {1, 3}});
  // Leaving the board neither extends nor drops the chain, so the three pieces are still there to
  // be cleared at the lift.
  rt.touchMove(over.x, over.y);
  rt.touchUp(over.x, over.y);
  EXPECT_TRUE(state().chain.empty());
  EXPECT_EQ(state().movesLeft, 19) << "the chain was cleared as a move";
  EXPECT_FALSE(logs.contains("Opening PauseMenuPopup")) << "the pause button never held the touch";
  EXPECT_EQ(rt.touches().focus(0), nullptr) << "the touch was given back";
  // Without this wait the second chain would be drawn while the first is still being resolved.
  rt.advance(kSettled);
  ASSERT_EQ(state().sceneState, SceneState::Playing);
  drawChain({{1, 4}, {1, 5}, {1, 6}});
  EXPECT_EQ(chainCells(), (Cells{{1, 4}, {1, 5}, {1, 6}})) << "play goes on";
  lift();
  EXPECT_EQ(state().movesLeft, 18);
}

TEST_F(ChainDrawing, ASecondFingerCancelsTheFirstChainAndTheFirstFingerDrawsNothing) {
  open(striped());
  const auto down = [&](CellPosition c, int id) {
    rt.touchDown(at(c.row, c.column).x, at(c.row, c.column).y, id);
  };
  const auto move = [&](CellPosition c, int id) {
    rt.touchMove(at(c.row, c.column).x, at(c.row, c.column).y, id);
  };
  down({1, 1}, 1);
  move({1, 2}, 1);
  logs.clear();
  // A new finger on a piece cancels the chain in progress and starts its own, which from then on
  // follows only that finger's id.
  down({3, 5}, 2);
  EXPECT_EQ(chainCells(), (Cells{{3, 5}}));
  EXPECT_TRUE(logs.contains("Cancel selected objects."));
  EXPECT_TRUE(board().pieceAt(1, 1)->isSelectable);
  EXPECT_TRUE(board().pieceAt(1, 2)->isSelectable);
  EXPECT_EQ(countTagged("joining"), 0);

  // (3,4) borders (3,5) and is of the same kind, so it would join if the finger's id were not
  // checked.
  move({3, 4}, 1);
  EXPECT_EQ(chainCells(), (Cells{{3, 5}})) << "the first finger no longer draws";
  rt.touchUp(at(3, 4).x, at(3, 4).y, 1);
  EXPECT_EQ(chainCells(), (Cells{{3, 5}})) << "nor does its end touch the second finger's chain";
  EXPECT_EQ(state().movesLeft, 20);

  move({3, 6}, 2);
  move({3, 7}, 2);
  rt.touchUp(at(3, 7).x, at(3, 7).y, 2);
  EXPECT_TRUE(state().chain.empty());
  EXPECT_EQ(state().movesLeft, 19);
}

}  // namespace
}  // namespace hv::test
