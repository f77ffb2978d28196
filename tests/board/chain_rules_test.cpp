/*
 * Checks the rules for drawing a chain: which cells are neighbours, which ids fit together, what
 * passing over a piece does, and which sound goes with a chain's length. Chain steps are judged
 * from the centres of cells as points, so the geometry is checked too. The ChainSteps fixture
 * fills its board with one kind, which leaves position and selectability to decide each step. The
 * rule functions are called directly, with no game running.
 */
#include "board/chain_rules.h"

#include <gtest/gtest.h>

#include "text_board.h"

namespace hv::test {
namespace {

const Point kCentre{320, 568};

Point centreOf(int row, int column) {
  return BoardModel::cellCentre(kCentre, row, column);
}

TEST(ChainRules, CellCentresFollowTheBoardGeometry) {
  // Cells are 92 apart and y falls as the row number rises: y is 568 + 472 - 92 * row. Row 1 gives
  // 568 + 380, row 9 gives 568 - 356, and column 4 is the middle one.
  EXPECT_EQ(centreOf(1, 4), (Point{320, 568 + 380}));
  EXPECT_EQ(centreOf(9, 4), (Point{320, 568 - 356}));
  EXPECT_EQ(centreOf(5, 1), (Point{320 - 3 * 92, 568 + 472 - 460}));
}

struct NeighbourCase {
  int dRow, dColumn;
  bool neighbour;
};

class NeighbourRule : public ::testing::TestWithParam<NeighbourCase> {};

TEST_P(NeighbourRule, OnlyTheEightSurroundingCellsAreNeighbours) {
  const auto& c = GetParam();
  EXPECT_EQ(isNeighbour(centreOf(5, 4), centreOf(5 + c.dRow, 4 + c.dColumn)), c.neighbour)
      << c.dRow << "," << c.dColumn;
}

INSTANTIATE_TEST_SUITE_P(Steps, NeighbourRule,
                         ::testing::Values(NeighbourCase{0, 1, true}, NeighbourCase{1, 0, true},
                                           NeighbourCase{1, 1, true}, NeighbourCase{-1, 1, true},
                                           NeighbourCase{-1, -1, true}, NeighbourCase{0, 2, false},
                                           NeighbourCase{2, 0, false}, NeighbourCase{2, 1, false},
                                           NeighbourCase{2, 2, false}));

TEST(ChainRules, IdsFitWhenEqualOrEitherIsEmpty) {
  EXPECT_TRUE(idsFit(2, 2));
  EXPECT_FALSE(idsFit(2, 3));
  EXPECT_TRUE(idsFit(PieceId{}, 3));
  EXPECT_TRUE(idsFit(2, PieceId{}));
  EXPECT_FALSE(idsFit(2, std::string("weed")));
}

class ChainSteps : public ::testing::Test {
 protected:
  ChainSteps() : board(boardFrom({"1111111", "1111111", "1111111"})) {}
  Piece* p(int r, int c) { return board.pieceAt(r, c); }
  // A chain drawn along the given cells: its pieces are selected (no longer selectable).
  std::vector<Piece*> chainOf(std::vector<CellPosition> cells) {
    // The pieces stay unselectable on the fixture's board, so a second chain in the same test
    // still finds those of the first switched off.
    std::vector<Piece*> chain;
    for (auto [r, c] : cells) {
      chain.push_back(p(r, c));
      p(r, c)->isSelectable = false;
    }
    return chain;
  }
  ChainStep over(const std::vector<Piece*>& chain, int r, int c) {
    // The chain must hold at least one piece, as back() on an empty vector is undefined.
    const Piece* last = chain.back();
    return chainStepFor(chain, *p(r, c), centreOf(r, c), centreOf(last->row, last->column));
  }
  BoardModel board;
};

TEST_F(ChainSteps, ANeighbourJoinsAndAPieceTwoCellsAwayDoesNot) {
  auto chain = chainOf({{1, 1}});
  EXPECT_EQ(over(chain, 2, 2).kind, ChainStepKind::Add);
  EXPECT_EQ(over(chain, 1, 3).kind, ChainStepKind::Ignore);
  // Passing over the piece between makes the far one a neighbour of the new last piece.
  chain = chainOf({{1, 1}, {1, 2}});
  EXPECT_EQ(over(chain, 1, 3).kind, ChainStepKind::Add);
}

TEST_F(ChainSteps, BackingUpTakesOffOneOrTwoPiecesAndNoMore) {
  auto chain = chainOf({{1, 1}, {1, 2}, {1, 3}, {1, 4}});
  // Going back to column 3 takes off the piece at column 4; going back to column 2 takes off two.
  // Column 2 is two cells from the last piece, so backing up is not held to the neighbour rule.
  EXPECT_EQ(over(chain, 1, 3).kind, ChainStepKind::BackUp);
  EXPECT_EQ(over(chain, 1, 3).removeCount, 1);
  EXPECT_EQ(over(chain, 1, 2).removeCount, 2);
  EXPECT_EQ(over(chain, 1, 1).kind, ChainStepKind::Ignore);  // no loop back to the start
  EXPECT_EQ(over(chain, 1, 4).kind, ChainStepKind::Ignore);  // the last piece itself
}

TEST_F(ChainSteps, AnUnselectablePieceOutsideTheChainIsIgnored) {
  auto chain = chainOf({{1, 1}});
  p(2, 1)->isSelectable = false;
  EXPECT_EQ(over(chain, 2, 1).kind, ChainStepKind::Ignore);
}

TEST_F(ChainSteps, TheLastStraightStepGivesTheDirection) {
  // The second argument comes back when the chain has no straight step, as the diagonal chain
  // shows with 2 and then 1. In {1, 1}, {1, 2}, {2, 3} the last step is diagonal, so the row step
  // before it decides.
  EXPECT_EQ(chainDirectionOf(chainOf({{1, 1}, {2, 1}}), 2), kColumnDirection);
  EXPECT_EQ(chainDirectionOf(chainOf({{1, 1}, {1, 2}, {2, 3}}), 1), kRowDirection);
  EXPECT_EQ(chainDirectionOf(chainOf({{1, 1}, {2, 2}, {3, 3}}), 2), 2);
  EXPECT_EQ(chainDirectionOf(chainOf({{1, 1}, {2, 2}, {3, 3}}), 1), 1);
}

TEST(ChainSounds, ComboSoundsCapAtSixteen) {
  EXPECT_EQ(comboSound(1), "combo1");
  EXPECT_EQ(comboSound(9), "combo9");
  EXPECT_EQ(comboSound(16), "combo16");
  EXPECT_EQ(comboSound(17), "combo16");
  EXPECT_EQ(comboSound(40), "combo16");
}

TEST(ChainSounds, BonusSoundsAtEverySeventhPiece) {
  // The number is the length divided by 7, held at 3 from 21 to 35. Adding the 42nd piece plays
  // nothing, while backing up at 42 still gives bonus_3.
  const std::vector<std::pair<int, const char*>> adds{{6, nullptr},    {7, "bonus_1"},  {14, "bonus_2"},
                                                      {21, "bonus_3"}, {28, "bonus_3"}, {35, "bonus_3"},
                                                      {42, nullptr},   {15, nullptr}};
  for (auto [length, sound] : adds) {
    auto got = bonusSoundOnAdd(length);
    if (sound)
      EXPECT_EQ(got, std::optional<std::string>(sound)) << length;
    else
      EXPECT_FALSE(got) << length;
  }
  EXPECT_EQ(bonusSoundOnBackUp(42), std::optional<std::string>("bonus_3"));
  // Both arguments count: with length 7 a second value of 3 earns the marker and 2 does not, and
  // length 8 fails even with 3.
  EXPECT_TRUE(earnsBonusMarker(7, 3));
  EXPECT_FALSE(earnsBonusMarker(7, 2));
  EXPECT_FALSE(earnsBonusMarker(8, 3));
}

}  // namespace
}  // namespace hv::test
