// The finale of a won level: every special left fires, then the moves left become waves of column
// powerups, then the level completes; a first win of a drop level shows its gem.
#include <nlohmann/json.hpp>

#include "player/score_table.h"
#include "powerups_fixture.h"

namespace hv::test {
namespace {

class FinaleTest : public PowerupSceneTest {
 protected:
  // A score level of five moves won by the first chain of three along row 1.
  static LevelDefinition quickWin(int number = 5) {
    auto level = fixedLevel(number, {"1112323", "3232323", "2323232"});
    level.Moves = 5;
    level.GameInfo.amount = 100;
    return level;
  }

  // Runs frame by frame until the level ends, noting what happens when.
  struct Timeline {
    std::vector<std::pair<int, int>> moves;  // (frame, movesLeft) at each change
    std::vector<int> flyingAtMoveChange;     // flying powerups in the frame of each change
    int specialsGoneAt = -1;                 // frame in which the last listed special was gone
    int frenzyAt = -1;
    int scoreAtFrenzy = 0;
    int completedAt = -1;
  };
  Timeline runFinale(std::vector<std::weak_ptr<BoardPiece>> specials, int frameLimit = 6000) {
    Timeline t;
    int moves = state().movesLeft;
    for (int frame = 0; frame < frameLimit && t.completedAt < 0; ++frame) {
      rt.advanceFrames(1);
      if (state().movesLeft != moves) {
        moves = state().movesLeft;
        t.moves.emplace_back(frame, moves);
        t.flyingAtMoveChange.push_back(countTagged("flyingPowerup"));
      }
      if (t.specialsGoneAt < 0 && alive(specials) == 0) t.specialsGoneAt = frame;
      if (t.frenzyAt < 0 && state().sceneState == SceneState::Frenzy) {
        t.frenzyAt = frame;
        t.scoreAtFrenzy = state().levelScore;
      }
      if (state().levelEnd == LevelEnd::Completed) t.completedAt = frame;
    }
    return t;
  }
  std::vector<std::weak_ptr<BoardPiece>> specialsOnBoard() {
    std::vector<std::weak_ptr<BoardPiece>> specials;
    board().forEachInWindow([&](BoardCell& cell) {
      if (cell.object && cell.object->hasSpecial()) specials.push_back(boardPiece(cell.object));
    });
    return specials;
  }
};

TEST_F(FinaleTest, WithFourMovesLeftSpecialsFireFirstThenAWaveOfThreeAndAWaveOfOne) {
  openLevel(quickWin());
  giveSpecial(8, 2, kColumnSpecial);
  giveSpecial(7, 6, kAreaSpecial);
  const auto specials = specialsOnBoard();
  ASSERT_EQ(specials.size(), 2u);
  drawChain({{1, 1}, {1, 2}, {1, 3}});
  lift();
  EXPECT_EQ(state().sceneState, SceneState::Won);
  EXPECT_EQ(state().movesLeft, 4);

  const Timeline t = runFinale(specials);
  ASSERT_GE(t.completedAt, 0) << "the level did not complete";
  EXPECT_TRUE(logs.contains("Opening LevelCompletePopup"));
  // Every special fired before the first move turned into a powerup.
  ASSERT_GE(t.specialsGoneAt, 0);
  ASSERT_EQ(t.moves.size(), 2u);
  EXPECT_LT(t.specialsGoneAt, t.frenzyAt);
  EXPECT_LT(t.frenzyAt, t.moves[0].first);
  // Three moves go at once, three powerups fly; then the last one on its own.
  EXPECT_EQ(t.moves[0].second, 1);
  EXPECT_EQ(t.moves[1].second, 0);
  EXPECT_EQ(t.flyingAtMoveChange, (std::vector<int>{3, 1}));
  EXPECT_LT(t.moves[0].first, t.moves[1].first);
  // The waves' points are the finale's.
  EXPECT_GT(state().finalePoints, 0);
  EXPECT_EQ(state().finalePoints, state().levelScore - t.scoreAtFrenzy);
}

TEST_F(FinaleTest, EachWaveMakesColumnSpecialsInDifferentColumns) {
  openLevel(quickWin());
  drawChain({{1, 1}, {1, 2}, {1, 3}});
  lift();
  // Run until the first wave's specials have landed.
  std::set<int> columns;
  for (int i = 0; i < 3000 && columns.size() < 3; ++i) {
    rt.advanceFrames(1);
    columns.clear();
    board().forEachInWindow([&](BoardCell& cell) {
      if (cell.object && cell.object->specialType() == kColumnSpecial) columns.insert(cell.column);
    });
  }
  EXPECT_EQ(columns.size(), 3u);
  EXPECT_EQ(state().sceneState, SceneState::Frenzy);
  EXPECT_EQ(state().movesLeft, 1);
}

TEST_F(FinaleTest, AWinOnTheLastMoveGoesStraightToTheEnd) {
  auto level = quickWin();
  level.Moves = 1;
  openLevel(std::move(level));
  giveSpecial(8, 2, kRowSpecial);
  const auto specials = specialsOnBoard();
  drawChain({{1, 1}, {1, 2}, {1, 3}});
  lift();
  const Timeline t = runFinale(specials);
  ASSERT_GE(t.completedAt, 0);
  EXPECT_GE(t.specialsGoneAt, 0);
  EXPECT_EQ(t.frenzyAt, -1);
  EXPECT_TRUE(t.moves.empty());
  EXPECT_EQ(state().finalePoints, 0);
}

TEST_F(FinaleTest, LevelsWithoutAMovesCounterConvertNoMoves) {
  openLevel(quickWin(4));
  giveSpecial(8, 2, kColumnSpecial);
  drawChain({{1, 1}, {1, 2}, {1, 3}});
  lift();
  const Timeline t = runFinale(specialsOnBoard());
  ASSERT_GE(t.completedAt, 0);
  EXPECT_GE(t.specialsGoneAt, 0);
  EXPECT_EQ(t.frenzyAt, -1);
  EXPECT_EQ(state().movesLeft, 5);
}

TEST_F(FinaleTest, YouWinShowsBeforeTheDetonationAndHarvoraBeforeTheWaves) {
  openLevel(quickWin());
  drawChain({{1, 1}, {1, 2}, {1, 3}});
  lift();
  bool youWin = false, harvora = false;
  for (int i = 0; i < 3000 && state().levelEnd == LevelEnd::None; ++i) {
    rt.advanceFrames(1);
    for (auto* banner : rt.findAll("finaleBanner")) {
      youWin = youWin || state().sceneState == SceneState::Won;
      harvora = harvora || state().sceneState == SceneState::Frenzy;
      EXPECT_EQ(banner->parent(), scene().layers.effects.get());
    }
  }
  EXPECT_TRUE(youWin);
  EXPECT_TRUE(harvora);
}

TEST_F(FinaleTest, AFrenzyWaveOnABoardWithoutRororosSkipsItsPowerups) {
  openLevel(quickWin());
  for (int r = 1; r <= 9; ++r)
    for (int c = 1; c <= kColumns; ++c) {
      if (auto old = boardPiece(board().take(r, c))) old->removeSelf();
      board().place(pieceFor('R'), r, c);
    }
  state().sceneState = SceneState::Frenzy;
  state().movesLeft = 2;
  scene().frenzyWave();
  EXPECT_EQ(state().movesLeft, 0);
  EXPECT_EQ(countTagged("flyingPowerup"), 0);
  EXPECT_TRUE(logs.contains("A powerup found no Rororo to land on."));
  for (int i = 0; i < 600 && state().levelEnd == LevelEnd::None; ++i) rt.advanceFrames(1);
  EXPECT_EQ(state().levelEnd, LevelEnd::Completed);
}

TEST_F(FinaleTest, TheWinIsKeptWhenTheObjectiveIsReachedAndTheFinalePointsAtItsEnd) {
  ASSERT_TRUE(files.save("score_data.json", nlohmann::json::array({900, 900, 900, 900})));
  openLevel(quickWin());
  drawChain({{1, 1}, {1, 2}, {1, 3}});
  lift();
  ASSERT_EQ(state().sceneState, SceneState::Won);
  ASSERT_EQ(state().movesLeft, 4);
  const int scoreAtWin = state().levelScore;
  // Killed here, during the finale, the game has kept the win: the next start finds no life at
  // stake and the score so far as the level's best.
  {
    PlayerModule restarted(files, clock);
    restarted.init();
    EXPECT_FALSE(restarted.usedLifeAt());
    EXPECT_EQ(restarted.lives(), 5);
    EXPECT_EQ(ScoreTable::load(files)->bestScore(5), scoreAtWin);
  }
  const Timeline t = runFinale({});
  ASSERT_GE(t.completedAt, 0) << "the level did not complete";
  ASSERT_GT(state().levelScore, scoreAtWin);  // the moves left became points
  EXPECT_EQ(ScoreTable::load(files)->bestScore(5), state().levelScore);
  EXPECT_FALSE(player.usedLifeAt());
}

// A drop level of one gem: it stands on (2, 1) and reaches the bottom when row 1 below it clears.
LevelDefinition dropLevel(int moves) {
  auto level = fixedLevel(5, {"1112323", "0232323", "2323232"});
  level.tutorialTypes.erase(level.tutorialTypes.begin() + 7);
  level.tutorialTypes.push_back({2, 1, 0, true});
  level.Moves = moves;
  level.GameInfo.type = ObjectiveType::Drop;
  level.GameInfo.amount = 1;
  level.GameInfo.dropColumns = {1};
  return level;
}

TEST_F(FinaleTest, AFirstDropWinBringsOneGemOnce) {
  ASSERT_TRUE(files.save("score_data.json", nlohmann::json::array({900, 900, 900, 900, 0})));
  const int gems = player.currency();
  openLevel(dropLevel(5));
  ASSERT_EQ(scene().pieceAt(2, 1)->type, PieceType::Gem);
  drawChain({{1, 1}, {1, 2}, {1, 3}});
  lift();
  bool gemShown = false;
  for (int i = 0; i < 8000 && state().levelEnd == LevelEnd::None; ++i) {
    rt.advanceFrames(1);
    gemShown = gemShown || countTagged("gemObjective") > 0;
  }
  ASSERT_EQ(state().levelEnd, LevelEnd::Completed);
  EXPECT_TRUE(gemShown);
  EXPECT_EQ(soundCount("gem"), 2);  // the gem collected, then the gem won
  EXPECT_EQ(player.currency(), gems + 1);
  ASSERT_GT(ScoreTable::load(files)->bestScore(5).value_or(0), 0);

  // Won again: the level has a best score now, so no gem.
  sounds.clear();
  openLevel(dropLevel(5));
  drawChain({{1, 1}, {1, 2}, {1, 3}});
  lift();
  gemShown = false;
  for (int i = 0; i < 8000 && state().levelEnd == LevelEnd::None; ++i) {
    rt.advanceFrames(1);
    gemShown = gemShown || countTagged("gemObjective") > 0;
  }
  ASSERT_EQ(state().levelEnd, LevelEnd::Completed);
  EXPECT_FALSE(gemShown);
  EXPECT_EQ(player.currency(), gems + 1);
}

TEST_F(FinaleTest, AFirstDropWinOnTheLastMoveBringsItsGemToo) {
  ASSERT_TRUE(files.save("score_data.json", nlohmann::json::array({900, 900, 900, 900})));
  const int gems = player.currency();
  openLevel(dropLevel(1));
  drawChain({{1, 1}, {1, 2}, {1, 3}});
  lift();
  for (int i = 0; i < 8000 && state().levelEnd == LevelEnd::None; ++i) rt.advanceFrames(1);
  ASSERT_EQ(state().levelEnd, LevelEnd::Completed);
  EXPECT_EQ(player.currency(), gems + 1);
}

}  // namespace
}  // namespace hv::test
