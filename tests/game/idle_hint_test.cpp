/*
 * Runs the idle hint against the clock and reads it back as the exposure of the pieces in
 * state().hintPieces. The test that times the rounds starts with openUntilPlaying(), because the
 * wait counts from the first turn and open() runs a fixed time past it.
 */
#include "game/idle_hint.h"
#include "game_scene_fixture.h"

namespace hv::test {
namespace {

class IdleHintTest : public GameSceneTest {
 protected:
  float exposureOf(BoardPiece* piece) { return static_cast<Rororo*>(piece)->rororo->fillEffect.exposure; }
  bool anyHintShows() {
    for (auto* p : state().hintPieces)
      if (exposureOf(p) > 0.01f) return true;
    return false;
  }
  // No Rororo has a neighbour of its own kind: kind 1 + (column + 2 * row) mod 5.
  LevelDefinition deadBoard() {
    auto level = plainLevel();
    // Row 1 starts 4, 5 and row 2 starts 1, 2. Before the remainder a step right adds 1, a step up
    // 2 and the upward diagonals 3 and 1, none a multiple of 5.
    for (int r = 1; r <= 9; ++r)
      for (int c = 1; c <= 7; ++c) level.tutorialTypes.push_back({r, c, 1 + (c + 2 * r) % 5, false});
    return level;
  }
};

TEST_F(IdleHintTest, TheHintShowsAfterSevenSecondsThenEveryFour) {
  openUntilPlaying(plainLevel());
  ASSERT_EQ(state().hintPieces.size(), 3u);
  // The checks fall 6900, 7200, 9200 and 11200 ms into play; the second round begins near 11000,
  // counted from the first round's start, not its end.
  rt.advance(6900);
  EXPECT_FALSE(anyHintShows());
  rt.advance(300);
  EXPECT_TRUE(anyHintShows());
  rt.advance(2000);  // three pulses of about 600 ms
  EXPECT_FALSE(anyHintShows());
  rt.advance(2000);
  EXPECT_TRUE(anyHintShows());
}

TEST_F(IdleHintTest, WithHintsSwitchedOffNothingPulses) {
  hintsOn = false;
  open(plainLevel());
  for (int i = 0; i < 100; ++i) {
    rt.advance(100);
    ASSERT_FALSE(anyHintShows()) << i;
  }
}

TEST_F(IdleHintTest, ABoardWithoutAMatchGetsOneMadeAndHintedAfterSevenSeconds) {
  openUntilPlaying(deadBoard());
  EXPECT_TRUE(logs.contains("No Matches Available. A Match has been created."));
  ASSERT_EQ(state().hintPieces.size(), 3u);
  const int kind = kindAt(1, 1);
  EXPECT_EQ(kindAt(1, 2), kind);
  EXPECT_EQ(kindAt(2, 1), kind);
  EXPECT_EQ(scene().failed, 0);
  rt.advance(7200);
  EXPECT_TRUE(anyHintShows());
  drawChain({{1, 2}, {1, 1}, {2, 1}});
  lift();
  rt.advance(300);
  EXPECT_EQ(state().levelScore, 300);
}

TEST_F(IdleHintTest, ABoardWhereNoRororoHasTwoRororoNeighboursIsLost) {
  auto level = plainLevel();
  // Only (1,1), (1,3), (1,5) and (1,7) are in play.
  for (int r = 1; r <= 9; ++r)
    for (int c = 1; c <= 7; ++c)
      if (r > 1 || c % 2 == 0) level.map.push_back({r, c, {mapObject("bounds", MapObjectKind::Bounds)}, {}});
  // No two of these cells touch, so changing kinds cannot make a chain of three as it does on the
  // dead board.
  open(level);
  EXPECT_EQ(scene().failed, 1);
  EXPECT_TRUE(state().hintPieces.empty());
  EXPECT_FALSE(scene().hints->isArmed());
}

TEST_F(IdleHintTest, AMoveDropsTheHint) {
  auto level = plainLevel();
  fixRow(level, 1, "1111111");
  open(level);
  drawChain({{1, 1}, {1, 2}, {1, 3}});
  lift();
  // Read before the clock moves again: the lift itself drops the hint, not a later frame.
  EXPECT_TRUE(state().hintPieces.empty());
  EXPECT_FALSE(scene().hints->isArmed());
  rt.advance(3000);
  EXPECT_TRUE(scene().hints->isArmed());  // armed again at the next turn
}

}  // namespace
}  // namespace hv::test
