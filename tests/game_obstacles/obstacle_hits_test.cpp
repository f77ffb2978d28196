#include "obstacle_fixture.h"

#include "platform/display/sprite.h"

namespace hv::test {
namespace {

// A rock in the bottom row at column 4 with a V of kind-1 Rororos around it: (1,3), (2,4), (1,5)
// touch it from the left, above and right. The columns hold kind 1 three deep, so the same V
// stands there again after each of three moves.
class Rocks : public ObstacleTest {
 protected:
  LevelDefinition rockInAV(const std::string& rock) {
    auto level = obstacleLevel();
    level.map = {mapCell(1, 4, {rock})};
    fixKinds(level, 1, "221-122");
    fixKinds(level, 2, "3311133");
    fixKinds(level, 3, "2211122");
    fixKinds(level, 4, "---1---");
    return level;
  }
  const std::vector<CellPosition> vee{{1, 3}, {2, 4}, {1, 5}};
};

TEST_F(Rocks, ThreeChainCellsAroundARockTakeOneHitPerMove) {
  openLevel(rockInAV("rock1"));
  auto* rock = pieceAs<Rock>(1, 4);
  ASSERT_NE(rock, nullptr);
  play(vee);
  EXPECT_EQ(rock->health, 2);
  EXPECT_EQ(rock->rock->currentImage().name, "rock2");
  EXPECT_EQ(soundCount("rock"), 1);
  play(vee);
  EXPECT_EQ(pieceAs<Rock>(1, 4), rock);
  EXPECT_EQ(rock->health, 1);
  EXPECT_EQ(rock->rock->currentImage().name, "rock3");
  const int before = state().levelScore;
  play(vee);
  EXPECT_EQ(countOnBoard(PieceType::Stump), 0);
  EXPECT_EQ(state().levelScore - before, 300 + 100);  // the chain, and the rock's 100
  EXPECT_EQ(soundCount("rock"), 3);
}

TEST_F(Rocks, APowerupAreaOverARockHitByTheChainHitsItASecondTime) {
  openLevel(rockInAV("rock1"));
  auto* rock = pieceAs<Rock>(1, 4);
  obstacles().marked = {{1, 4}};
  play(vee);
  EXPECT_EQ(rock->health, 1);
  EXPECT_FALSE(board().at(1, 4).isHighlighted);
}

TEST_F(Rocks, AForcedHitBreaksARockOfTwoHitsInTheSameMove) {
  openLevel(rockInAV("rock2"));
  obstacles().marked = {{1, 4}};
  play(vee);
  EXPECT_EQ(countOnBoard(PieceType::Stump), 0);
}

TEST_F(ObstacleTest, AWeedHitFromTwoSidesGoesOnceAndScoresOnce) {
  auto level = obstacleLevel();
  level.GameInfo.type = ObjectiveType::Weed;
  level.GameInfo.amount = 99;
  level.map = {mapCell(2, 4, {"weed"})};
  fixKinds(level, 1, "2311123");
  fixKinds(level, 2, "23231");
  openLevel(level);
  // (1,4) lies below the weed and (2,5) to its right.
  play({{1, 4}, {1, 5}, {2, 5}});
  EXPECT_EQ(countOnBoard(PieceType::Weed), 0);
  EXPECT_EQ(state().levelScore, 300 + 500);
  EXPECT_EQ(soundCount("weed"), 1);
  EXPECT_EQ(state().objective.count, 1);
}

TEST_F(ObstacleTest, ARororoClearedOffMudTakesTheMudAlongAndCountsIt) {
  auto level = obstacleLevel();
  level.GameInfo.type = ObjectiveType::Mud;
  level.GameInfo.amount = 99;
  level.map = {mapCell(1, 2, {"mud"}), mapCell(1, 5, {"mud"})};
  fixKinds(level, 1, "111");
  openLevel(level);
  auto mud = scene().cellView(1, 2).backImage;
  ASSERT_TRUE(mud);
  play({{1, 1}, {1, 2}, {1, 3}});
  EXPECT_EQ(board().at(1, 2).back, CellBack::None);
  EXPECT_EQ(mud->parent(), nullptr);
  EXPECT_EQ(board().at(1, 5).back, CellBack::Mud);  // untouched mud stays
  EXPECT_EQ(state().objective.count, 1);
  EXPECT_EQ(soundCount("shovel"), 0);
}

TEST_F(ObstacleTest, ASnowedRororoInAChainMeltsAndStaysWithItsMud) {
  auto level = obstacleLevel();
  level.GameInfo.type = ObjectiveType::Mud;
  level.GameInfo.amount = 99;
  level.map = {mapCell(1, 2, {"mud", "snow1"})};
  fixKinds(level, 1, "1-1");
  fixKinds(level, 2, "1-1");  // falls into row 1 for the second chain
  openLevel(level);
  BoardPiece* snowed = scene().pieceAt(1, 2);
  ASSERT_TRUE(snowed->hasSnowCover());
  EXPECT_FALSE(snowed->isMoveable);
  play({{1, 1}, {1, 2}, {1, 3}});
  EXPECT_EQ(scene().pieceAt(1, 2), snowed);
  EXPECT_FALSE(snowed->hasSnowCover());
  EXPECT_EQ(board().at(1, 2).back, CellBack::Mud);
  EXPECT_EQ(state().objective.count, 0);
  EXPECT_EQ(state().levelScore, 100 + 100);  // only the two cleared pieces score
  // Melted, it is an ordinary Rororo: the next chain through it clears it and the mud.
  play({{1, 1}, {1, 2}, {1, 3}});
  EXPECT_EQ(board().at(1, 2).back, CellBack::None);
  EXPECT_EQ(state().objective.count, 1);
}

}  // namespace
}  // namespace hv::test
