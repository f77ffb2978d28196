// Bonus markers become flying powerups that land on Rororos and make them specials.
#include "powerups_fixture.h"

namespace hv::test {
namespace {

using MakingSpecials = PowerupSceneTest;

// Rows are listed from the bottom, so "1111112" is row 1. Each case gets a board of its own and a
// chain of seven ones that bends, so that its first and last straight steps lie in different
// directions and only the last can give the expected type.
TEST_F(MakingSpecials, TheSpecialFollowsTheChainsLastStraightStep) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    std::vector<CellPosition> chain;
    int type;
  };
  const std::vector<Case> cases{
      // Along row 1, then up column 6: the last straight step lies in a column.
      {"up a column",
       {"1111112", "2222212"},
       {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {2, 6}},
       kColumnSpecial},
      // Up column 6, then along row 2, ending with a diagonal step: the last straight step lies
      // in a row.
      {"along a row",
       {"1222212", "2111112"},
       {{1, 6}, {2, 6}, {2, 5}, {2, 4}, {2, 3}, {2, 2}, {1, 1}},
       kRowSpecial},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    openLevel(fixedLevel(3, c.rows));
    drawChain(c.chain);
    // All seven cells must have joined the chain: a rejected step would shorten it and leave the
    // checks below testing something else.
    EXPECT_EQ(state().chain.size(), 7u);
    lift();
    // Between the lift and the landing the powerup exists twice, as a sprite in flight and as an
    // entry in pendingPowerups. Landing must clear both.
    EXPECT_EQ(countTagged("flyingPowerup"), 1);
    EXPECT_EQ(state().pendingPowerups.size(), 1u);
    untilPlaying();
    EXPECT_EQ(specialTypes(), std::multiset<int>{c.type});
    EXPECT_EQ(countTagged("flyingPowerup"), 0);
    EXPECT_TRUE(state().pendingPowerups.empty());
  }
}

// The same chain of seven yields a powerup at level 3, so the level number alone makes the
// difference here.
TEST_F(MakingSpecials, NoMarkerBeforeLevelThree) {
  openLevel(fixedLevel(2, {"1111111"}));
  drawChain({{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}});
  release();
  EXPECT_TRUE(specialTypes().empty());
}

// Fourteen pieces make two powerups where seven make one. The chain runs right along row 1, steps
// up at column 7 and returns along row 2. Its last step, (2, 2) to (2, 1), lies in a row, which
// gives the first powerup its type.
TEST_F(MakingSpecials, FromLevelEightTheSecondPowerupOfAClearingIsAnArea) {
  openLevel(fixedLevel(8, {"1111111", "1111111"}));
  drawChain({{1, 1},
             {1, 2},
             {1, 3},
             {1, 4},
             {1, 5},
             {1, 6},
             {1, 7},
             {2, 7},
             {2, 6},
             {2, 5},
             {2, 4},
             {2, 3},
             {2, 2},
             {2, 1}});
  lift();
  // An assertion that stops the test, since the next two lines index both entries.
  ASSERT_EQ(state().pendingPowerups.size(), 2u);
  EXPECT_EQ(state().pendingPowerups[0].type, kRowSpecial);
  EXPECT_EQ(state().pendingPowerups[1].type, kAreaSpecial);
  untilPlaying();
  EXPECT_EQ(specialTypes(), (std::multiset<int>{kRowSpecial, kAreaSpecial}));
}

// The chain of fourteen again, one level below the change. The multiset keeps duplicates, so two
// row specials must really be on the board.
TEST_F(MakingSpecials, AtLevelSevenBothFollowTheChain) {
  openLevel(fixedLevel(7, {"1111111", "1111111"}));
  drawChain({{1, 1},
             {1, 2},
             {1, 3},
             {1, 4},
             {1, 5},
             {1, 6},
             {1, 7},
             {2, 7},
             {2, 6},
             {2, 5},
             {2, 4},
             {2, 3},
             {2, 2},
             {2, 1}});
  release();
  EXPECT_EQ(specialTypes(), (std::multiset<int>{kRowSpecial, kRowSpecial}));
}

TEST_F(MakingSpecials, APowerupFliesFromTheMarkerAndShrinksThenGrowsOnTheWay) {
  openLevel(fixedLevel(3, {"1111111"}));
  drawChain({{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}});
  lift();
  ASSERT_EQ(countTagged("flyingPowerup"), 1);
  // A plain pointer into the display tree, good only while the powerup is still in flight; the
  // test ends before the landing.
  auto* sprite = rt.findAll("flyingPowerup").front();
  const Point from = at(1, 7);
  EXPECT_FLOAT_EQ(sprite->x, from.x);
  EXPECT_FLOAT_EQ(sprite->alpha, 0);
  // Samples one moment of the flight, when the sprite is small, fully visible and 45 away from its
  // starting y.
  rt.advance(400);
  EXPECT_FLOAT_EQ(sprite->xScale, 0.2f);
  EXPECT_FLOAT_EQ(sprite->alpha, 1);
  EXPECT_FLOAT_EQ(sprite->y, from.y - 45);
}

// No chain is drawn: the intro state is set by hand and the powerups are spawned without a type.
// At level 3 the expected type equals chainDirection, but levels 8 and 9 expect area and row
// specials, which shows that the tutorial overrides the direction.
TEST_F(MakingSpecials, TheTutorialLevelsFixTargetsAndTypes) {
  struct Case {
    int level;
    int powerups;
    std::vector<std::pair<CellPosition, int>> made;
  };
  const std::vector<Case> cases{
      {3, 1, {{{5, 4}, kColumnSpecial}}},
      {8, 2, {{{3, 3}, kAreaSpecial}, {{8, 4}, kRowSpecial}}},
      {9, 2, {{{3, 3}, kAreaSpecial}, {{3, 5}, kRowSpecial}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    openLevel(fixedLevel(c.level, {}));
    state().introMode = true;
    state().chainDirection = kColumnSpecial;
    for (int i = 0; i < c.powerups; ++i) scene().powerups->spawnFlyingPowerup(at(1, 1));
    scene().powerups->landFlyingPowerups();
    rt.advance(1000);
    for (auto [cell, type] : c.made) EXPECT_EQ(scene().pieceAt(cell.row, cell.column)->specialType(), type);
    // Catches a special made anywhere besides the listed cells.
    EXPECT_EQ(specialTypes().size(), c.made.size());
  }
}

TEST_F(MakingSpecials, APowerupFindingNoSuitableRororoIsSkipped) {
  openLevel(fixedLevel(5, {}));
  // Every cell but (3, 3) holds a rock.
  for (int r = 1; r <= 9; ++r)
    for (int c = 1; c <= kColumns; ++c) {
      if (r == 3 && c == 3) continue;
      // The old piece is taken out of its cell and removed before the rock goes in; the check
      // passes over a cell that held nothing.
      if (auto old = boardPiece(board().take(r, c))) old->removeSelf();
      board().place(pieceFor('R'), r, c);
    }
  scene().powerups->spawnFlyingPowerup(at(1, 1), kColumnSpecial);
  scene().powerups->spawnFlyingPowerup(at(1, 1), kColumnSpecial);
  scene().powerups->landFlyingPowerups();  // the first takes (3, 3); the second finds nothing
  EXPECT_TRUE(logs.contains("A powerup found no Rororo to land on."));
  // The skipped powerup leaves the queue as well, and its sprite goes at once, so one of the two
  // is still flying.
  EXPECT_TRUE(state().pendingPowerups.empty());
  EXPECT_EQ(countTagged("flyingPowerup"), 1);
  rt.advance(1000);
  EXPECT_EQ(countTagged("flyingPowerup"), 0);
  EXPECT_EQ(scene().pieceAt(3, 3)->specialType(), kColumnSpecial);

  // Now not even (3, 3) will do: it carries a special.
  logs.clear();
  scene().powerups->spawnFlyingPowerup(at(1, 1), kRowSpecial);
  scene().powerups->landFlyingPowerups();
  EXPECT_TRUE(logs.contains("A powerup found no Rororo to land on."));
  EXPECT_EQ(countTagged("flyingPowerup"), 0);
  // Still the column special: the row powerup did not overwrite it.
  EXPECT_EQ(scene().pieceAt(3, 3)->specialType(), kColumnSpecial);
}

}  // namespace
}  // namespace hv::test
