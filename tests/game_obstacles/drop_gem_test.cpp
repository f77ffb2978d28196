#include "obstacle_fixture.h"

#include <algorithm>
#include <tuple>

namespace hv::test {
namespace {

// A drop level with one drop column, 4; every random Rororo is of kind 1, so chains can be drawn
// anywhere the gems are not.
class DropSlots : public ObstacleTest {
 protected:
  LevelDefinition dropLevel(int amount) {
    auto level = obstacleLevel({1});
    level.GameInfo.type = ObjectiveType::Drop;
    level.GameInfo.amount = amount;
    level.GameInfo.dropColumns = {4};
    return level;
  }
  std::vector<CellPosition> gems() {
    std::vector<CellPosition> cells;
    board().forEachCell([&](BoardCell& cell) {
      if (cell.object && cell.object->type == PieceType::Gem) cells.push_back({cell.row, cell.column});
    });
    std::sort(cells.begin(), cells.end(), [](CellPosition a, CellPosition b) {
      return std::tie(a.row, a.column) < std::tie(b.row, b.column);
    });
    return cells;
  }
  const std::vector<CellPosition> column4{{1, 4}, {2, 4}, {3, 4}};
};

TEST_F(DropSlots, AGemEntersAtTheTopOfTheDropColumnOnceTheColumnBelowIsFull) {
  openLevel(dropLevel(5));
  EXPECT_TRUE(gems().empty());  // a full board has no room for one
  play(column4);
  // Two new Rororos fill the column up to row 8; the gem takes the top cell.
  EXPECT_EQ(gems(), (std::vector<CellPosition>{{9, 4}}));
  for (int r = 1; r <= 8; ++r) EXPECT_TRUE(scene().pieceAt(r, 4)->isRororo()) << r;
  EXPECT_EQ(state().objective.gemCount, 1);
  ASSERT_EQ(state().dropSlots.size(), 1u);
  EXPECT_TRUE(state().dropSlots[0].hasSpawned);
  EXPECT_EQ(scene().pieceAt(9, 4)->spawnColumn, 4);
}

TEST_F(DropSlots, ASlotWithItsGemOnTheBoardSpawnsNoOther) {
  openLevel(dropLevel(5));
  play(column4);
  play(column4);
  EXPECT_EQ(gems(), (std::vector<CellPosition>{{6, 4}}));
  EXPECT_EQ(state().objective.gemCount, 1);
}

TEST_F(DropSlots, AGemAtTheBottomIsCollectedFor1000PointsAndItsSlotSpawnsAgain) {
  auto level = dropLevel(5);
  fixGem(level, 2, 4);
  openLevel(level);
  ASSERT_EQ(gems(), (std::vector<CellPosition>{{2, 4}}));
  EXPECT_EQ(state().objective.gemCount, 1);
  EXPECT_TRUE(state().dropSlots[0].hasSpawned);
  sounds.clear();
  play({{1, 3}, {1, 4}, {1, 5}});
  EXPECT_EQ(state().objective.count, 1);
  EXPECT_EQ(state().levelScore, 300 + 1000);
  EXPECT_EQ(soundCount("gem"), 1);
  // The settle after the collection brings the next gem in at the top of the column.
  EXPECT_EQ(gems(), (std::vector<CellPosition>{{9, 4}}));
  EXPECT_EQ(state().objective.gemCount, 1);
}

TEST_F(DropSlots, AGemNextToAChainIsNotTouched) {
  auto level = dropLevel(5);
  fixGem(level, 3, 4);
  openLevel(level);
  BoardPiece* gem = scene().pieceAt(3, 4);
  // (3,3) and (3,5) touch the gem from the sides.
  play({{3, 3}, {4, 3}, {4, 2}});
  play({{3, 5}, {4, 5}, {4, 6}});
  EXPECT_EQ(scene().pieceAt(3, 4), gem);
  EXPECT_EQ(state().objective.count, 0);
  EXPECT_FLOAT_EQ(gem->sprite->xScale, DropGem::kRestScale);
  // A gem is never touched into a chain.
  const Point p = touchPoint(3, 4);
  rt.touchDown(p.x, p.y);
  EXPECT_TRUE(state().chain.empty());
  lift();
}

TEST_F(DropSlots, NoGemEntersOnceTheGemsOnTheBoardAndCollectedReachTheAmount) {
  auto level = dropLevel(1);
  level.GameInfo.dropColumns = {4, 6};
  fixGem(level, 5, 4);
  openLevel(level);
  ASSERT_EQ(state().objective.gemCount, 1);
  // Column 6 has a free slot, but count + gemCount is already 1: it refills with Rororos only.
  play({{1, 6}, {2, 6}, {3, 6}});
  EXPECT_EQ(gems(), (std::vector<CellPosition>{{5, 4}}));
  EXPECT_FALSE(state().dropSlots[1].hasSpawned);
  for (int r = 1; r <= 9; ++r) EXPECT_TRUE(scene().pieceAt(r, 6)->isRororo()) << r;
}

TEST_F(DropSlots, TwoDropColumnsEachHoldOneGem) {
  auto level = dropLevel(5);
  level.GameInfo.dropColumns = {2, 6};
  openLevel(level);
  play({{1, 2}, {2, 2}, {3, 2}});
  play({{1, 6}, {2, 6}, {3, 6}});
  EXPECT_EQ(gems(), (std::vector<CellPosition>{{9, 2}, {9, 6}}));
  EXPECT_EQ(state().objective.gemCount, 2);
  play({{1, 2}, {2, 2}, {3, 2}});
  EXPECT_EQ(gems(), (std::vector<CellPosition>{{6, 2}, {9, 6}}));
}

}  // namespace
}  // namespace hv::test
