#include "obstacle_fixture.h"

namespace hv::test {
namespace {

// A tall weed level whose only weed stands in the row above the window's bottom row, over three
// kind-1 Rororos in the bottom row of the window.
struct WindowCase {
  const char* label;
  int levelSize;
  int bottomAfter;
};

void PrintTo(const WindowCase& c, std::ostream* os) {
  *os << c.label;
}

LevelDefinition tallWeedLevel(int levelSize, std::vector<CellPosition> weeds) {
  auto level = obstacleLevel({2, 3});
  level.GameInfo.type = ObjectiveType::Weed;
  level.GameInfo.amount = 99;
  level.levelSize = level.topRow = levelSize;
  for (auto [r, c] : weeds) level.map.push_back(mapCell(r, c, {"weed"}));
  return level;
}

class WeedWindow : public ObstacleTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(WeedWindow, ClearingTheLastWeedAboveTheBottomRowMovesTheWindowDown) {
  const auto& c = GetParam();
  const int bottom = c.levelSize - 8;
  auto level = tallWeedLevel(c.levelSize, {{bottom + 1, 4}});
  fixKinds(level, bottom, "--111");
  openLevel(level);
  ASSERT_EQ(board().windowBottomRow, bottom);
  ASSERT_EQ(board().windowTopRow, c.levelSize);
  play({{bottom, 3}, {bottom, 4}, {bottom, 5}});
  EXPECT_EQ(state().objective.count, 1);
  EXPECT_EQ(board().windowBottomRow, c.bottomAfter);
  EXPECT_EQ(board().windowTopRow, c.bottomAfter + 8);
  EXPECT_EQ(board().spawnRow, board().windowTopRow);
  // The rows that left the top are empty; the window is full again.
  for (int r = board().windowTopRow + 1; r <= c.levelSize; ++r)
    for (int col = 1; col <= kColumns; ++col) EXPECT_EQ(scene().pieceAt(r, col), nullptr) << r << "," << col;
  EXPECT_TRUE(boardIsFull());
  // The layers moved up by one cell pitch per row, so the new bottom row shows where the old one did.
  const int moved = bottom - c.bottomAfter;
  EXPECT_FLOAT_EQ(scene().layers.pieces->y,
                  -15.f - float(moved) * kCellPitch + float(c.levelSize - 9) * kCellPitch);
}

INSTANTIATE_TEST_SUITE_P(Sizes, WeedWindow,
                         ::testing::Values(WindowCase{"twoRowsWhenTwoAreLeft", 11, 1},
                                           WindowCase{"oneRowWhenOneIsLeft", 10, 1},
                                           WindowCase{"keepsDescendingWhileNoWeedIsAbove", 13, 1}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(ObstacleTest, AWeedStillAboveTheBottomRowKeepsTheWindowWhereItIs) {
  auto level = tallWeedLevel(11, {{4, 4}, {8, 2}});
  fixKinds(level, 3, "--111");
  openLevel(level);
  play({{3, 3}, {3, 4}, {3, 5}});
  EXPECT_EQ(state().objective.count, 1);
  EXPECT_EQ(board().windowBottomRow, 3);
  EXPECT_EQ(countOnBoard(PieceType::Weed), 1);
}

TEST_F(ObstacleTest, TheWindowStopsWhereAWeedComesIntoPlayAboveTheBottomRow) {
  auto level = tallWeedLevel(13, {{6, 4}, {4, 2}});
  fixKinds(level, 5, "--111");
  openLevel(level);
  ASSERT_EQ(board().windowBottomRow, 5);
  play({{5, 3}, {5, 4}, {5, 5}});
  EXPECT_EQ(board().windowBottomRow, 3);
  EXPECT_EQ(board().windowTopRow, 11);
  EXPECT_NE(pieceAs<Weed>(4, 2), nullptr);
}

}  // namespace
}  // namespace hv::test
