// The three ways of making a chain: dragging, tapping piece by piece (tap-to-chain) and the
// keyboard. The same steps give the same chain, score, moves, sounds and board in each; what only
// taps do (tapping elsewhere cancels) and what only the keyboard has (its cursor) is tested apart.
#include "game/booster_play.h"
#include "game/chain_input.h"
#include "game/keyboard_play.h"
#include "game_scene_fixture.h"
#include "replay/attempt_recorder.h"

namespace hv::test {
namespace {

using Cells = std::vector<CellPosition>;
using Sounds = std::vector<std::pair<std::string, float>>;

LevelDefinition striped(int number = 5) {
  auto level = plainLevel(number);
  fixRow(level, 1, "1111111");
  fixRow(level, 2, "1212121");
  fixRow(level, 3, "1111111");
  level.GameInfo.types = {4, 5};
  return level;
}

class ChainWays : public GameSceneTest {
 protected:
  // The level again from its start (its seed gives the same board every time).
  void reopen() {
    taps = false;
    ASSERT_TRUE(rt.scenes().gotoScene("GameScene", SceneParams().set("Level", catalogue.count())));
    rt.advance(kSettled);
  }
  bool marked(const BoardPiece& piece) {
    const DisplayObject* ring = scene().input->chainEndMarker();
    return ring && ring->isVisible && ring->x == piece.x && ring->y == piece.y;
  }
};

struct Outcome {
  Cells chain;  // as it stood before it was finished
  bool cancelled = false;
  int score = 0;
  int movesLeft = 0;
  Sounds sounds;
  std::vector<std::string> board;
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

struct Script {
  const char* name;
  int level;
  Cells steps;
  Cells chain;  // what the steps make
  bool move;    // whether finishing it is a move
};

// Steps every way takes alike: neighbours of the chain's kind, and backing up onto the second- or
// third-last piece.
const Script kScripts[] = {
    {"three in a row", 5, {{1, 1}, {1, 2}, {1, 3}}, {{1, 1}, {1, 2}, {1, 3}}, true},
    {"diagonal steps", 5, {{1, 2}, {2, 3}, {3, 4}, {3, 5}}, {{1, 2}, {2, 3}, {3, 4}, {3, 5}}, true},
    {"backing up one", 5, {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 3}}, {{1, 1}, {1, 2}, {1, 3}}, true},
    {"backing up two to a short chain", 5, {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 2}}, {{1, 1}, {1, 2}}, false},
    {"a chain of two is refused", 5, {{3, 1}, {3, 2}}, {{3, 1}, {3, 2}}, false},
    {"one piece is refused", 5, {{3, 3}}, {{3, 3}}, false},
    {"seven make a bonus from level 3",
     3,
     {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}},
     {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}},
     true},
};

TEST_F(ChainWays, TheSameStepsMakeTheSameChainScoreMovesSoundsAndBoardInEveryWay) {
  bool opened = false;
  for (const Script& script : kScripts) {
    std::optional<Outcome> dragged;
    for (Way way : kWays) {
      SCOPED_TRACE(std::string(script.name) + " by " + wayName(way));
      if (!opened || script.level != scene().levelNumber()) {
        open(striped(script.level));
        opened = true;
      } else {
        reopen();
      }
      const int movesBefore = state().movesLeft;
      const std::size_t logged = logs.lines().size();
      sounds.clear();
      Outcome outcome;
      stepChain(way, script.steps);
      outcome.chain = chainCells();
      finishChain(way);
      rt.advance(4000);
      outcome.cancelled = logs.lines().size() > logged &&
                          std::any_of(logs.lines().begin() + std::ptrdiff_t(logged), logs.lines().end(),
                                      [](const std::string& l) { return l == "Cancel selected objects."; });
      outcome.score = state().levelScore;
      outcome.movesLeft = state().movesLeft;
      outcome.sounds = sounds;
      outcome.board = boardRows(board());
      EXPECT_EQ(outcome.chain, script.chain);
      EXPECT_EQ(outcome.cancelled, !script.move);
      EXPECT_EQ(outcome.movesLeft, movesBefore - (script.move && script.level >= 5 ? 1 : 0));
      EXPECT_EQ(outcome.score > 0, script.move);
      EXPECT_EQ(std::count(outcome.sounds.begin(), outcome.sounds.end(),
                           std::pair<std::string, float>{"bonus_1", 0.8f}),
                script.chain.size() == 7 ? 1 : 0);
      EXPECT_TRUE(state().chain.empty());
      EXPECT_EQ(state().sceneState, SceneState::Playing);
      if (!dragged)
        dragged = outcome;
      else
        EXPECT_EQ(outcome, *dragged);
    }
  }
}

TEST_F(ChainWays, ATapStartsAChainThatWaitsForTheNextTapWithARingOnItsEnd) {
  taps = true;
  open(striped());
  tapCell(1, 1);
  ASSERT_EQ(chainCells(), (Cells{{1, 1}}));
  EXPECT_EQ(scene().input->touchId(), std::nullopt);  // no finger holds it
  rt.advanceFrames(1);
  EXPECT_TRUE(marked(*scene().pieceAt(1, 1)));
  tapCell(2, 2);  // another kind: the chain goes
  EXPECT_TRUE(state().chain.empty());
  rt.advanceFrames(1);
  EXPECT_FALSE(scene().input->chainEndMarker()->isVisible);

  sounds.clear();
  tapCell(1, 1);
  tapCell(1, 2);
  rt.advance(500);  // the chain waits as long as the player thinks
  ASSERT_EQ(chainCells(), (Cells{{1, 1}, {1, 2}}));
  EXPECT_EQ(countTagged("joining"), 1);
  EXPECT_TRUE(marked(*scene().pieceAt(1, 2)));
  EXPECT_EQ(sounds, (Sounds{{"combo1", 0.8f}, {"combo2", 0.8f}}));
  // The ring swells and shrinks slowly: never more than a few hundredths a frame.
  const float before = scene().input->chainEndMarker()->xScale;
  rt.advanceFrames(1);
  EXPECT_NEAR(scene().input->chainEndMarker()->xScale, before, 0.01f);
  EXPECT_GT(scene().input->chainEndMarker()->xScale, 0.9f);
  EXPECT_LT(scene().input->chainEndMarker()->xScale, 1.1f);
}

// With reduced motion the ring on a waiting chain's end stands still.
TEST_F(ChainWays, WithReducedMotionTheRingOnTheChainsEndStandsStill) {
  context.view = [] { return ViewOptions{.reducedMotion = true}; };
  taps = true;
  open(striped());
  tapCell(1, 1);
  tapCell(1, 2);
  for (int frame = 0; frame < 80; ++frame) {  // more than one breath of the swell
    rt.advanceFrames(1);
    ASSERT_TRUE(marked(*scene().pieceAt(1, 2)));
    EXPECT_EQ(scene().input->chainEndMarker()->xScale, 1.f) << "frame " << frame;
  }
}

TEST_F(ChainWays, ATapAnywhereButOnAStepOrTheLastPieceCancelsTheChain) {
  struct Case {
    const char* name;
    CellPosition cell;
    Point offset;  // from the cell's centre
  };
  const Case cases[] = {
      {"a piece two cells away", {1, 6}, {}},
      {"a piece of another kind", {2, 2}, {}},
      {"a piece further back in the chain", {1, 1}, {}},
      {"below the board", {1, 4}, {0, 70}},
      {"above the board", {9, 4}, {0, -80}},
  };
  taps = true;
  open(striped());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (auto [r, col] : Cells{{1, 1}, {1, 2}, {1, 3}, {1, 4}}) tapCell(r, col);
    ASSERT_EQ(state().chain.size(), 4u);
    logs.clear();
    const Point p = at(c.cell.row, c.cell.column);
    rt.tap(p.x + c.offset.x, p.y + c.offset.y);
    EXPECT_TRUE(state().chain.empty());
    EXPECT_TRUE(logs.contains("Cancel selected objects."));
    EXPECT_EQ(state().movesLeft, 20);
    EXPECT_EQ(countTagged("joining"), 0);
    EXPECT_TRUE(scene().pieceAt(1, 2)->isSelectable);
    EXPECT_EQ(state().sceneState, SceneState::Playing);
  }
}

TEST_F(ChainWays, WithTapsOnAFingerDrawsNothingButItsFirstTapAndTheSwitchIsReadAtEachTouch) {
  taps = true;
  open(striped());
  drawChain({{1, 1}, {1, 2}, {1, 3}});
  lift();
  EXPECT_EQ(chainCells(), (Cells{{1, 1}}));  // the lift resolves nothing
  tapCell(1, 1);                             // the last again: a chain of one is refused
  EXPECT_TRUE(state().chain.empty());
  EXPECT_EQ(state().movesLeft, 20);

  taps = false;  // switched off in the pause menu: the next touch drags again
  drawChain({{1, 1}, {1, 2}, {1, 3}});
  EXPECT_EQ(chainCells(), (Cells{{1, 1}, {1, 2}, {1, 3}}));
  EXPECT_FALSE(scene().input->chainEndMarker() && scene().input->chainEndMarker()->isVisible);
  lift();
  EXPECT_EQ(state().movesLeft, 19);
}

TEST_F(ChainWays, TheCursorShowsAtTheFirstKeyAndKeepsToTheBoard) {
  struct Case {
    const char* name;
    AppRequest key;
    int presses;
    CellPosition end;
  };
  // From the middle of a board of nine rows: row 5, column 4.
  const Case cases[] = {
      {"left to the edge", AppRequest::Left, 9, {5, 1}},
      {"right to the edge", AppRequest::Right, 9, {5, 7}},
      {"up to the top row", AppRequest::Up, 12, {9, 4}},
      {"down to the bottom row", AppRequest::Down, 12, {1, 4}},
      {"one step left", AppRequest::Left, 1, {5, 3}},
      {"two steps up", AppRequest::Up, 2, {7, 4}},
  };
  open(striped());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reopen();
    EXPECT_EQ(scene().keys->cursor(), std::nullopt);
    EXPECT_EQ(countTagged("boardCursor"), 0);
    EXPECT_TRUE(rt.sendRequest(c.key));  // the first key only shows the cursor
    EXPECT_EQ(scene().keys->cursor(), (CellPosition{5, 4}));
    for (int i = 0; i < c.presses; ++i) EXPECT_TRUE(rt.sendRequest(c.key));  // never a scroll
    EXPECT_EQ(scene().keys->cursor(), c.end);
    rt.advanceFrames(1);
    ASSERT_NE(scene().keys->cursorMark(), nullptr);
    EXPECT_EQ(scene().keys->cursorMark()->x, at(c.end.row, c.end.column).x);
    EXPECT_EQ(scene().keys->cursorMark()->y, at(c.end.row, c.end.column).y);
    EXPECT_TRUE(scene().keys->cursorMark()->isVisibleInTree());
  }
}

TEST_F(ChainWays, SpaceStepsEnterFinishesAndEscDropsTheChainBeforeItPauses) {
  open(striped());
  stepChain(Way::Keys, {{1, 1}, {1, 2}});
  rt.sendRequest(AppRequest::Select);  // on the last piece: nothing
  keyTo({3, 4});                       // two rows from the last: nothing
  rt.sendRequest(AppRequest::Select);
  keyTo({2, 2});  // another kind: nothing either (a key never cancels by accident)
  rt.sendRequest(AppRequest::Select);
  EXPECT_EQ(chainCells(), (Cells{{1, 1}, {1, 2}}));
  rt.advanceFrames(1);
  EXPECT_TRUE(marked(*scene().pieceAt(1, 2)));

  logs.clear();
  EXPECT_TRUE(rt.sendRequest(AppRequest::Back));
  EXPECT_TRUE(state().chain.empty());
  EXPECT_TRUE(logs.contains("Cancel selected objects."));
  EXPECT_FALSE(logs.contains("Opening PauseMenuPopup"));
  EXPECT_TRUE(rt.sendRequest(AppRequest::Back));  // no chain: the pause menu as before
  EXPECT_TRUE(logs.contains("Opening PauseMenuPopup (Level 5, showWarning false)"));

  rt.sendRequest(AppRequest::Confirm);  // no chain: nothing
  EXPECT_EQ(state().movesLeft, 20);
  stepChain(Way::Keys, {{3, 1}, {3, 2}, {3, 3}});
  finishChain(Way::Keys);
  EXPECT_EQ(state().movesLeft, 19);
  EXPECT_TRUE(state().lifeInUse);
}

TEST_F(ChainWays, KeysLeaveAChainAFingerDrawsAndDoNothingBeforePlay) {
  open(striped(), 100);
  ASSERT_NE(state().sceneState, SceneState::Playing);
  EXPECT_TRUE(rt.sendRequest(AppRequest::Up));  // taken, so a level never scrolls
  EXPECT_EQ(scene().keys->cursor(), std::nullopt);
  rt.advance(kSettled);

  stepChain(Way::Keys, {{3, 1}});
  rt.sendRequest(AppRequest::Back);
  drawChain({{1, 1}, {1, 2}});
  keyTo({1, 3});
  rt.sendRequest(AppRequest::Select);
  rt.sendRequest(AppRequest::Confirm);
  EXPECT_EQ(chainCells(), (Cells{{1, 1}, {1, 2}}));
  EXPECT_TRUE(scene().input->touchId().has_value());
  rt.touchMove(at(1, 3).x, at(1, 3).y);
  lift();
  EXPECT_EQ(state().movesLeft, 19);
}

}  // namespace
}  // namespace hv::test
