/*
 * Checks which cells a piece passes on its way down and what that fall does to the board. Cells
 * are (row, column), counted from 1 with row 1 at the bottom, although boardFrom takes the top row
 * first. fallPath gives the route, applyFall also moves the piece and times it, and
 * isColumnSealedAbove tells whether a hole is cut off from the spawn row; the cases allow a slide
 * only into such a hole.
 */
#include "board/fall_path.h"

#include <gtest/gtest.h>

#include "text_board.h"

namespace hv::test {
namespace {

using Path = std::vector<CellPosition>;

struct FallCase {
  const char* name;
  std::vector<std::string> rows;  // top first
  CellPosition from;
  // Leaves out the starting cell; an empty path means the piece stays.
  Path expected;
};

class FallPathCases : public ::testing::TestWithParam<FallCase> {};

TEST_P(FallPathCases, FollowsTheFallRules) {
  const auto& c = GetParam();
  BoardModel board = boardFrom(c.rows);
  EXPECT_EQ(fallPath(board, c.from.row, c.from.column, false), c.expected) << c.name;
}

// In the rock case the piece at (3, 1) rests on (2, 1). The rock at (3, 2) cuts the empty (2, 2)
// off from the spawn row, so the piece slides there and drops to (1, 2). In the next case there is
// no rock, so the same hole is left alone.
INSTANTIATE_TEST_SUITE_P(
    Board, FallPathCases,
    ::testing::Values(
        FallCase{"straight down to the bottom",
                 {"1......", ".......", ".......", "......."},
                 {4, 1},
                 {{3, 1}, {2, 1}, {1, 1}}},
        FallCase{"stops on a piece", {"1......", ".......", "2......", "3......"}, {4, 1}, {{3, 1}}},
        FallCase{"bottom row never falls", {".......", "1......"}, {1, 1}, {}},
        FallCase{"a hole under a rock is filled diagonally, then the fall goes on",
                 {"2......", "1R.....", "1......", "1......"},
                 {3, 1},
                 {{2, 2}, {1, 2}}},
        FallCase{"a hole open up to the spawn row is left to the pieces above",
                 {"2......", "1......", "1......", "1......"},
                 {3, 1},
                 {}},
        FallCase{"a hole below a moveable piece is left to it",
                 {"1......", "12.....", "1......", "1......"},
                 {3, 1},
                 {}},
        FallCase{"left is tried before right", {".R1R...", "..1....", "..1...."}, {3, 3}, {{2, 2}, {1, 2}}},
        FallCase{"right when left is taken", {".R1R...", ".11....", "..1...."}, {3, 3}, {{2, 4}, {1, 4}}},
        FallCase{"a wall below stops the piece", {".......", "1......", "#......"}, {2, 1}, {}},
        FallCase{"a wall seals the column above a hole; the next slide needs a sealed column too",
                 {"1#.....", "1......", "##....."},
                 {3, 1},
                 {{2, 2}}},
        FallCase{"no slide into a wall", {".......", "1......", "2#....."}, {2, 1}, {}},
        FallCase{"a web stands fast and seals like a rock",
                 {"2w.....", "1......", "1......"},
                 {3, 1},
                 {{2, 2}, {1, 2}}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(FallPath, IncludeStartBeginsWithTheSpawnCell) {
  BoardModel board = boardFrom({"1......", ".......", "2......"});
  EXPECT_EQ(fallPath(board, 3, 1, true), (Path{{3, 1}, {2, 1}}));
}

TEST(FallPath, ApplyMovesThePieceAtOnceAndTimesTheFall) {
  BoardModel board = boardFrom({"1......", ".......", ".......", "......."});
  // Taken before the fall, to show later that the same object arrives.
  Piece* piece = board.pieceAt(4, 1);
  Fall fall = applyFall(board, 4, 1, 250, false);
  EXPECT_EQ(fall.path.size(), 3u);
  // Three steps of 100 each after the delay of 250 give 550.
  EXPECT_DOUBLE_EQ(fall.end, 250 + 3 * 100);
  EXPECT_EQ(board.pieceAt(4, 1), nullptr);
  EXPECT_EQ(board.pieceAt(1, 1), piece);
  // The piece's own position has to agree with the cell that now holds it.
  EXPECT_EQ(piece->row, 1);
  EXPECT_EQ(piece->column, 1);
}

TEST(FallPath, AnEmptyPathEndsAtZero) {
  // (1, 2) is empty but open to the spawn row, so there is no slide, and the end is 0 in spite of
  // the delay of 500.
  BoardModel board = boardFrom({"1......", "2......"});
  EXPECT_DOUBLE_EQ(applyFall(board, 2, 1, 500, false).end, 0);
  EXPECT_NE(board.pieceAt(2, 1), nullptr);
}

TEST(FallPath, SealedColumnLooksOnlyUpToTheSpawnRow) {
  // Spawn row 2: the rock in row 3 lies above it, so column 2 is open from the spawn row.
  BoardModel board = boardFrom({".R.....", ".......", "1......"}, 2);
  EXPECT_FALSE(isColumnSealedAbove(board, 1, 2));
  board.at(2, 2).isEnabled = false;
  EXPECT_TRUE(isColumnSealedAbove(board, 1, 2));
}

}  // namespace
}  // namespace hv::test
