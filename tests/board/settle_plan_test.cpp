#include "board/settle_plan.h"

#include <gtest/gtest.h>

#include "text_board.h"

namespace hv::test {
namespace {

NewPieceSource kindSource(int kind, int* made = nullptr) {
  return [kind, made](int) {
    if (made) ++*made;
    return NewPiece{rulesRororo(kind)};
  };
}

TEST(SettlePlan, GravityRowsStaggerOnlyWhenSomethingMovedAndRefillFollowsTheLastRow) {
  BoardModel board = boardFrom({"1234512", "1.34512", "12.4512"});
  SettlePlan plan = planSettle(board, kindSource(5));

  ASSERT_EQ(plan.falls.size(), 3u);
  EXPECT_EQ(plan.falls[0].start, (CellPosition{2, 3}));
  EXPECT_DOUBLE_EQ(plan.falls[0].delay, 0);
  EXPECT_EQ(plan.falls[1].start, (CellPosition{3, 2}));
  EXPECT_DOUBLE_EQ(plan.falls[1].delay, 80);
  EXPECT_EQ(plan.falls[2].start, (CellPosition{3, 3}));
  EXPECT_DOUBLE_EQ(plan.falls[2].delay, 80);

  // Two rows moved: base 160, less one stagger; the first new piece of a column waits 160 more.
  ASSERT_EQ(plan.arrivals.size(), 2u);
  EXPECT_DOUBLE_EQ(plan.arrivals[0].delay, 80 + 160);
  EXPECT_DOUBLE_EQ(plan.arrivals[0].end, 240 + 100);
  EXPECT_DOUBLE_EQ(plan.end, 340);
  EXPECT_EQ(drawBoard(board), (std::vector<std::string>{"1554512", "1234512", "1234512"}));
}

TEST(SettlePlan, NewPiecesOfOneColumnAre160MsApartAndFallThroughTheSpawnCell) {
  BoardModel board = boardFrom({"1......", ".234512", ".234512", ".234512"});
  board.take(4, 1);
  SettlePlan plan = planSettle(board, kindSource(3));
  // Gravity moved nothing: the base is -80, so new pieces start at 80, 240, 400, 560.
  std::vector<double> delays, lengths;
  for (const auto& f : plan.arrivals)
    if (f.start.column == 1) {
      delays.push_back(f.delay);
      lengths.push_back(double(f.path.size()));
    }
  EXPECT_EQ(delays, (std::vector<double>{80, 240, 400, 560}));
  EXPECT_EQ(lengths, (std::vector<double>{4, 3, 2, 1}));
  EXPECT_EQ(board.pieceAt(1, 1)->row, 1);
}

TEST(SettlePlan, ATopRowBelowTheTopLeavesTheRowsAboveEmpty) {
  BoardModel board(9, 7);
  int made = 0;
  planSettle(board, kindSource(2, &made));
  EXPECT_EQ(made, 7 * 7);
  for (int c = 1; c <= kColumns; ++c) {
    EXPECT_EQ(board.pieceAt(8, c), nullptr);
    EXPECT_EQ(board.pieceAt(9, c), nullptr);
    EXPECT_NE(board.pieceAt(7, c), nullptr);
  }
}

TEST(SettlePlan, AColumnWhoseSpawnCellIsOutOfPlayGetsNoNewPiecesDirectly) {
  // Column 1 is walled at the top; its hole is filled diagonally from column 2 instead.
  BoardModel board = boardFrom({"#......", "#......", ".......", "......."});
  planSettle(board, kindSource(1));
  for (const auto& row : drawBoard(board)) EXPECT_EQ(row.substr(1), "111111") << row;
  EXPECT_EQ(board.at(3, 1).object, nullptr);  // sealed by the wall above: nothing falls straight in
  EXPECT_NE(board.at(1, 1).object, nullptr);  // slid in diagonally from column 2
}

TEST(SettlePlan, PiecesThatDoNotMoveStayAndHolesBelowThemFillFromTheSide) {
  BoardModel board = boardFrom({"1111111", "1R11111", "1.11111"});
  planSettle(board, kindSource(4));
  EXPECT_NE(board.pieceAt(1, 2), nullptr);
  EXPECT_EQ(board.at(2, 2).object->type, PieceType::Stump);
  for (const auto& row : drawBoard(board)) EXPECT_EQ(row.find('.'), std::string::npos) << row;
}

}  // namespace
}  // namespace hv::test
