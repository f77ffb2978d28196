/*
 * Plays chains that mix Rororos with keys, buried Rororos, cans and plants, and checks which
 * pieces go, which stay and what is counted. A test lays out its level with map names and rows of
 * digits, opens it, and mostly uses play, which draws, lifts and waits for the next turn. Where
 * the chain or a selection ring has to be seen before the finger leaves, drawChain, lift and
 * untilPlaying are called one by one. Results come from the board, the score, the objective count,
 * the sounds and the log.
 */
#include "obstacle_fixture.h"

namespace hv::test {
namespace {

// Row 1: a buried Rororo of kind 1, a Rororo of kind 1, a key of kind 1, two more of kind 1.
class Pairing : public ObstacleTest {
 protected:
  // The dashes in row 1 leave columns 1 and 3 to the lock and the key. The 1 that begins row 2
  // puts a third kind-1 piece at (2,1), so a chain can take in the buried Rororo and pass the key
  // by.
  LevelDefinition buriedAndKey() {
    auto level = obstacleLevel();
    level.GameInfo.type = ObjectiveType::Unlock;
    level.GameInfo.amount = 99;
    level.map = {mapCell(1, 1, {"lock1"}), mapCell(1, 3, {"key1"})};
    fixKinds(level, 1, "-1-11");
    fixKinds(level, 2, "12323");
    return level;
  }
};

TEST_F(Pairing, AKeyAndABuriedRororoInOneChainAreClearedTogetherAndCountOnce) {
  openLevel(buriedAndKey());
  BoardCell& buriedCell = board().at(1, 1);
  // Fetched before the move, since the view's front is null afterwards; the kept handle lets the
  // test see that the image has left its parent too.
  auto dirt = scene().cellView(1, 1).front;
  ASSERT_TRUE(dirt);
  play({{1, 1}, {1, 2}, {1, 3}});
  EXPECT_EQ(countOnBoard(PieceType::Caged), 0);
  EXPECT_EQ(countOnBoard(PieceType::Key), 0);
  EXPECT_EQ(buriedCell.back, CellBack::None);
  EXPECT_EQ(scene().cellView(1, 1).front, nullptr);
  EXPECT_EQ(dirt->parent(), nullptr);
  EXPECT_EQ(soundCount("shovel"), 1);
  // Two special pieces go, but the pair is one unlocking. The score still pays for all three
  // pieces, 3 * 100.
  EXPECT_EQ(state().objective.count, 1);
  EXPECT_EQ(state().levelScore, 300);
}

TEST_F(Pairing, ABuriedRororoWithoutAKeyStays) {
  openLevel(buriedAndKey());
  BoardPiece* buried = scene().pieceAt(1, 1);
  play({{1, 1}, {1, 2}, {2, 1}});
  EXPECT_EQ(scene().pieceAt(1, 1), buried);
  EXPECT_EQ(board().at(1, 1).back, CellBack::Buried);
  EXPECT_NE(scene().cellView(1, 1).front, nullptr);
  EXPECT_TRUE(buried->isSelectable);  // deselected, ready for the next chain
  EXPECT_EQ(soundCount("shovel"), 0);
  EXPECT_EQ(state().objective.count, 0);
  EXPECT_EQ(state().levelScore, 200);  // only the two Rororos
}

TEST_F(Pairing, AKeyWithoutABuriedRororoStaysAndLosesItsRing) {
  openLevel(buriedAndKey());
  auto* key = pieceAs<Key>(1, 3);
  ASSERT_NE(key, nullptr);
  // Drawn and lifted in separate steps, because the ring has to be seen while the chain is still
  // held.
  drawChain({{1, 3}, {1, 4}, {1, 5}});
  EXPECT_TRUE(key->selectionGraphic->isVisible);
  lift();
  untilPlaying();
  EXPECT_EQ(pieceAs<Key>(1, 3), key);
  EXPECT_FALSE(key->selectionGraphic->isVisible);
  EXPECT_TRUE(key->isSelectable);
  EXPECT_EQ(state().objective.count, 0);
}

// Row 1: a can (and a plant where 'P'), then Rororos of two kinds; row 2 repeats the kind that leads.
struct LeadCase {
  // Also becomes the end of the test's name, so gtest needs it to be unique and free of spaces and
  // punctuation.
  const char* label;
  std::string row1, row2;
  std::vector<CellPosition> drawn;   // where the finger goes
  std::vector<CellPosition> joined;  // what the chain holds
};

// gtest finds this by the argument's namespace, so it has to stay in the one that holds LeadCase;
// it makes a failure print the label instead of raw bytes.
void PrintTo(const LeadCase& c, std::ostream* os) {
  *os << c.label;
}

class CanLeads : public ObstacleTest, public ::testing::WithParamInterface<LeadCase> {};

TEST_P(CanLeads, AChainStartedOnACanTakesTheKindOfItsSecondPiece) {
  const auto& c = GetParam();
  auto level = obstacleLevel();
  level.map = {mapCell(1, 1, {"can"})};
  // row1 is read twice: here a 'P' becomes a plant in the map, and fixKinds below takes the digits
  // and skips both 'P' and '-'.
  for (int col = 1; col <= int(c.row1.size()); ++col)
    if (c.row1[std::size_t(col - 1)] == 'P') level.map.push_back(mapCell(1, col, {"plant1"}));
  fixKinds(level, 1, c.row1);
  fixKinds(level, 2, c.row2);
  openLevel(level);
  auto* can = pieceAs<WateringCan>(1, 1);
  drawChain(c.drawn);
  EXPECT_EQ(chainCells(), c.joined);
  lift();
  untilPlaying();
  EXPECT_EQ(pieceAs<WateringCan>(1, 1), can);  // a can is never cleared
  EXPECT_TRUE(isEmptyId(can->id));             // and forgets the kind it led with
}

// In the first case the can has no kind, so the 2 at (1,2) sets it; the 3 at (1,3) is refused, and
// the 2 at (2,3) still joins because it touches (1,2) diagonally. In the last case the plant has
// no kind either, so the 2 at (1,3) decides and the 3 at (1,4) is refused.
INSTANTIATE_TEST_SUITE_P(Kinds, CanLeads,
                         ::testing::Values(
                             // The finger slides from the second piece straight onto a third of another kind.
                             LeadCase{"secondOfKind2RefusesKind3",
                                      "-23",
                                      "--2",
                                      {{1, 1}, {1, 2}, {1, 3}, {2, 3}},
                                      {{1, 1}, {1, 2}, {2, 3}}},
                             LeadCase{"secondOfKind3TakesKind3",
                                      "-32",
                                      "--3",
                                      {{1, 1}, {1, 2}, {1, 3}, {2, 3}},
                                      {{1, 1}, {1, 2}, {2, 3}}},
                             LeadCase{"plantSecondLeavesTheKindToTheThird",
                                      "-P23",
                                      "---2",
                                      {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 4}},
                                      {{1, 1}, {1, 2}, {1, 3}, {2, 4}}}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(ObstacleTest, ACanOrAPlantJoinsAChainOfAnyKindAnywhereAlongIt) {
  auto level = obstacleLevel();
  level.map = {mapCell(1, 2, {"plant1"}), mapCell(1, 4, {"can"})};
  fixKinds(level, 1, "3-3-3");
  openLevel(level);
  // The plant and the can stay on the board yet keep their places in the chain: the last Rororo is
  // paid as the fifth piece, not as the third one cleared.
  play({{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}});
  EXPECT_NE(pieceAs<Plant>(1, 2), nullptr);
  EXPECT_NE(pieceAs<WateringCan>(1, 4), nullptr);
  EXPECT_EQ(pieceAs<Plant>(1, 2)->health, 1);  // watered once by the one can
  // The three Rororos went at positions 1, 3 and 5: 100 + 100 + (100 + 2 * 50).
  EXPECT_EQ(state().levelScore, 100 + 100 + 200);
}

// Row 1: plants and cans, all with empty ids.
class Watering : public ObstacleTest {
 protected:
  // A chain over these four cells clears none of them, so the same layout stands there again for
  // the next move.
  LevelDefinition garden(const std::string& plant) {
    auto level = obstacleLevel();
    level.GameInfo.type = ObjectiveType::Mud;  // any objective: a grown plant counts for each
    level.GameInfo.amount = 99;
    level.map = {mapCell(1, 1, {"can"}), mapCell(1, 2, {plant}), mapCell(1, 3, {"can"}),
                 mapCell(1, 4, {"can"})};
    return level;
  }
};

TEST_F(Watering, ThreeCansGrowAStageOnePlantInOneMoveAndItCountsOnce) {
  openLevel(garden("plant1"));
  auto* plant = pieceAs<Plant>(1, 2);
  // plant1 starts at health 0 and each can adds 1, so the third can makes it grown. The can drawn
  // before the plant waters it as well as the two after it.
  play({{1, 1}, {1, 2}, {1, 3}, {1, 4}});
  EXPECT_TRUE(plant->isGrown());
  EXPECT_EQ(state().objective.count, 1);
  EXPECT_EQ(logCount("Watering plant"), 3);
  EXPECT_EQ(logCount("Plant is fully grown!"), 1);
  EXPECT_EQ(soundCount("gem"), 1);
  EXPECT_EQ(state().movesLeft, 29);
}

TEST_F(Watering, AStageThreePlantGrowsAtTheFirstCanAndTheOthersLeaveIt) {
  openLevel(garden("plant3"));
  // Starting at 2, the plant needs one can; the single log line shows that the other two no longer
  // water it.
  play({{1, 1}, {1, 2}, {1, 3}, {1, 4}});
  EXPECT_TRUE(pieceAs<Plant>(1, 2)->isGrown());
  EXPECT_EQ(logCount("Watering plant"), 1);
  EXPECT_EQ(state().objective.count, 1);
}

TEST_F(Watering, AGrownPlantWateredAgainIsNotCountedASecondTime) {
  openLevel(garden("plant3"));
  play({{1, 1}, {1, 2}, {1, 3}});
  ASSERT_EQ(state().objective.count, 1);
  // Two more moves, with three cans and then two, reach the grown plant from either side; count,
  // log line, health and sound must all stay as the first move left them.
  play({{1, 1}, {1, 2}, {1, 3}, {1, 4}});
  play({{1, 4}, {1, 3}, {1, 2}});
  EXPECT_EQ(state().objective.count, 1);
  EXPECT_EQ(logCount("Plant is fully grown!"), 1);
  EXPECT_EQ(pieceAs<Plant>(1, 2)->health, Plant::kGrownHealth);
  EXPECT_EQ(soundCount("gem"), 1);
}

}  // namespace
}  // namespace hv::test
