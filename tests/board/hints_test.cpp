/*
 * Checks how a hint of three pieces is picked from the board. findHintPlan either finds three that
 * already match, rescues the board by listing pieces to change to another kind, or reports it
 * lost. The plan's first piece is the centre that the other two touch, and windowNeighbours
 * defines what touching means. Rocks fill most of the small boards, so that few cells can be that
 * centre.
 */
#include "board/hints.h"

#include <gtest/gtest.h>

#include "text_board.h"

namespace hv::test {
namespace {

using Cells = std::vector<CellPosition>;

TEST(Hints, AFoundHintIsThreeOfAKindAroundTheFirstWhateverTheSeed) {
  // Each kind runs along diagonals here, so only the middle row, columns 2 to 6, has pieces with
  // two matching neighbours: the 1 at (2, 3) touches those at (1, 2) and (3, 4).
  BoardModel board = boardFrom({"1231231", "2312312", "3123123"});
  for (std::uint64_t seed = 1; seed <= 20; ++seed) {
    Random random(seed);
    HintPlan plan = findHintPlan(board, random);
    ASSERT_EQ(plan.outcome, HintOutcome::Found) << seed;
    ASSERT_EQ(plan.pieces.size(), 3u);
    EXPECT_TRUE(plan.replacements.empty());
    const PieceId& id = board.pieceAt(plan.pieces[0].row, plan.pieces[0].column)->id;
    for (const auto& cell : plan.pieces) EXPECT_EQ(board.pieceAt(cell.row, cell.column)->id, id);
    // Both others touch the first, so the three make a chain through it.
    auto around = windowNeighbours(board, plan.pieces[0]);
    for (std::size_t i = 1; i < 3; ++i)
      EXPECT_NE(std::find(around.begin(), around.end(), plan.pieces[i]), around.end());
  }
}

TEST(Hints, NeighboursAreScannedFromBelowAndFromTheLeftInsideTheWindow) {
  BoardModel board(9, 9);
  EXPECT_EQ(windowNeighbours(board, {1, 1}), (Cells{{1, 2}, {2, 1}, {2, 2}}));
  EXPECT_EQ(windowNeighbours(board, {5, 4}),
            (Cells{{4, 3}, {4, 4}, {4, 5}, {5, 3}, {5, 5}, {6, 3}, {6, 4}, {6, 5}}));
  // Raising the bottom of the window to row 5 drops row 4 from the neighbours, and column 7 is the
  // right edge.
  board.windowBottomRow = 5;
  EXPECT_EQ(windowNeighbours(board, {5, 7}), (Cells{{5, 6}, {6, 6}, {6, 7}}));
}

TEST(Hints, TheFirstRescueChangesTheNextRororoAfterASameKindNeighbour) {
  // Only (1, 2) has a neighbour of its own kind and another Rororo beside it, so the 2 at (1, 3)
  // has to become a 1.
  BoardModel board = boardFrom({"RRRRRRR", "RRRRRRR", "1123RRR"});
  Random random(7);
  HintPlan plan = findHintPlan(board, random);
  EXPECT_EQ(plan.outcome, HintOutcome::Rescued);
  EXPECT_EQ(plan.pieces, (Cells{{1, 2}, {1, 1}, {1, 3}}));
  ASSERT_EQ(plan.replacements.size(), 1u);
  EXPECT_EQ(plan.replacements[0].cell, (CellPosition{1, 3}));
  EXPECT_EQ(plan.replacements[0].kind, 1);
}

TEST(Hints, AKeyOfTheKindCompletesTheFirstRescueWithoutAChange) {
  // The second 1 has the first as its same-id neighbour; the key of kind 1 comes next and joins
  // as it is.
  BoardModel board = boardFrom({"RRRRRRR", "RRRRRRR", "11KRRRR"});
  Random random(3);
  HintPlan plan = findHintPlan(board, random);
  EXPECT_EQ(plan.outcome, HintOutcome::Found);
  EXPECT_EQ(plan.pieces, (Cells{{1, 2}, {1, 1}, {1, 3}}));
  EXPECT_TRUE(plan.replacements.empty());
}

TEST(Hints, TheSecondRescueChangesTwoNeighbours) {
  // The 2 in the middle is the only piece with two Rororo neighbours. Neither matches, so both
  // take its kind.
  BoardModel board = boardFrom({"RRRRRRR", "RRRRRRR", "123RRRR"});
  Random random(1);
  HintPlan plan = findHintPlan(board, random);
  EXPECT_EQ(plan.outcome, HintOutcome::Rescued);
  EXPECT_EQ(plan.pieces, (Cells{{1, 2}, {1, 1}, {1, 3}}));
  ASSERT_EQ(plan.replacements.size(), 2u);
  EXPECT_EQ(plan.replacements[0].kind, 2);
  EXPECT_EQ(plan.replacements[1].kind, 2);
}

TEST(Hints, ABoardWhereNoRororoHasTwoRororoNeighboursIsLost) {
  // Rocks keep all the Rororos apart, so changing kinds could not make a chain.
  BoardModel board = boardFrom({"1R2R3R4", "RRRRRRR", "5R1R2R3"});
  Random random(1);
  HintPlan plan = findHintPlan(board, random);
  EXPECT_EQ(plan.outcome, HintOutcome::Lost);
  EXPECT_TRUE(plan.pieces.empty());
}

TEST(Hints, BuriedRororosAndKeysAreNoCandidatesButSnowedRororosAre) {
  BoardModel buried = boardFrom({"RRRRRRR", "RRRRRRR", "C11RRRR"});
  Random random(1);
  // The buried Rororo of kind 1 is no candidate and no neighbour: only a rescue can help.
  EXPECT_EQ(findHintPlan(buried, random).outcome, HintOutcome::Rescued);
  // Snow only stops the piece from moving; it keeps its type and kind, so the three 1s are ready.
  BoardModel snowed = boardFrom({"RRRRRRR", "RRRRRRR", "S11RRRR"});
  EXPECT_EQ(findHintPlan(snowed, random).outcome, HintOutcome::Found);
}

}  // namespace
}  // namespace hv::test
