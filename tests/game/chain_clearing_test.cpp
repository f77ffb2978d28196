/*
 * Clears chains on small text boards and checks which cells empty, at what delay and for how many
 * points. A test calls use() first, because it builds the board and the recorder that clear()
 * needs; clear() then turns cells into pieces, in chain order, and hands them to ChainClearing.
 * The recorder stands in for the game's effects: it empties the cells for real and keeps a log
 * that the test reads afterwards. Rows are written from the top down, so the last string of a
 * board is row 1.
 */
#include "game/chain_clearing.h"

#include <gtest/gtest.h>

#include "board_fixture.h"

namespace hv::test {
namespace {

struct Removal {
  CellPosition cell;
  double delay;
  int points;
  std::shared_ptr<Piece> piece;
};

class RecordingEffects : public ClearingEffects {
 public:
  explicit RecordingEffects(BoardModel& board) : board_(board) {}
  void removeAt(BoardCell& cell, double delay, int points, bool) override {
    // The piece leaves the board here, so later steps of the same clearing find the cell empty;
    // the record keeps the piece alive so that a test can still ask for its type.
    removals.push_back({{cell.row, cell.column}, delay, points, board_.take(cell.row, cell.column)});
  }
  void fireEffects(BoardPiece& piece, double delay) override {
    fired.push_back({{piece.row, piece.column}, delay, 0, nullptr});
  }
  void spawnFlyingPowerup(BoardPiece& from) override { powerups.push_back({from.row, from.column}); }
  void plantGrown(BoardPiece&, double) override { ++grown; }
  // Puts the cell back to an unmarked state with a multiplier of 1, which the tests of marked
  // cells check after clearing.
  void unhighlight(BoardCell& cell) override {
    cell.isHighlighted = false;
    cell.multiplier = 1;
    cell.delay = 0;
  }
  int total() const {
    int sum = 0;
    for (const auto& r : removals) sum += r.points;
    return sum;
  }
  std::vector<Removal> removals, fired;
  std::vector<CellPosition> powerups;
  int grown = 0;

 private:
  BoardModel& board_;
};

class Clearing : public ::testing::Test {
 protected:
  // A second call in one test replaces the board and the log, so piece pointers taken from the
  // earlier board must not be used after it.
  void use(std::vector<std::string> rows) {
    board = std::make_unique<BoardModel>(gameBoardFrom(rows));
    effects = std::make_unique<RecordingEffects>(*board);
  }
  std::vector<BoardPiece*> chainOf(std::vector<CellPosition> cells) {
    std::vector<BoardPiece*> chain;
    for (auto [r, c] : cells) chain.push_back(boardPiece(board->pieceAt(r, c)));
    return chain;
  }
  double clear(std::vector<CellPosition> cells, ClearingMode mode = {}) {
    return ChainClearing(*board, *effects).clear(chainOf(cells), mode);
  }
  // Declared before the recorder, which holds a reference to it, so that the recorder is destroyed
  // first.
  std::unique_ptr<BoardModel> board;
  std::unique_ptr<RecordingEffects> effects;
};

// Piece n goes at 80 * (n - 1) ms. The first three score 100 each and every later one 50 more than
// the one before: 300 + 150 + 200 + 250 + 300 = 1200. The returned end is one more interval after
// the last removal, 560.
TEST_F(Clearing, ASevenChainPopsEvery80MsAndScores1200) {
  use({"2222222", "1111111"});
  const double end = clear({{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}});
  ASSERT_EQ(effects->removals.size(), 7u);
  std::vector<double> delays;
  std::vector<int> points;
  for (const auto& r : effects->removals) {
    delays.push_back(r.delay);
    points.push_back(r.points);
  }
  EXPECT_EQ(delays, (std::vector<double>{0, 80, 160, 240, 320, 400, 480}));
  EXPECT_EQ(points, (std::vector<int>{100, 100, 100, 150, 200, 250, 300}));
  EXPECT_EQ(effects->total(), 1200);
  EXPECT_DOUBLE_EQ(end, 480 + 80);
  for (int c = 1; c <= 7; ++c) EXPECT_EQ(board->pieceAt(1, c), nullptr);
}

TEST_F(Clearing, TheTwentyFirstPieceScoresTheCap) {
  use({"1111111", "1111111", "1111111"});
  std::vector<CellPosition> snake;
  // Odd rows run left to right and even rows right to left, so each cell borders the one before
  // it.
  for (int r = 1; r <= 3; ++r)
    for (int i = 1; i <= 7; ++i) snake.push_back({r, r % 2 ? i : 8 - i});
  clear(snake);
  ASSERT_EQ(effects->removals.size(), 21u);
  EXPECT_EQ(effects->removals[19].points, 950);
  EXPECT_EQ(effects->removals[20].points, 1000);
}

// The weed at (2,2) borders (1,2), cleared at 80, and (2,3), cleared at 240. A delay of 80 also
// shows that (1,1), cleared at 0 but only diagonal to the weed, does not hit it.
TEST_F(Clearing, AWeedNextToTwoClearedPiecesGoesOnceFor500) {
  use({"1111111", "1W11111", "111...."});
  clear({{1, 1}, {1, 2}, {1, 3}, {2, 3}});
  int weeds = 0;
  for (const auto& r : effects->removals)
    if (r.piece->type == PieceType::Weed) {
      ++weeds;
      EXPECT_EQ(r.points, 500);
      EXPECT_DOUBLE_EQ(r.delay, 80);  // hit by the second piece, which lies below it
    }
  EXPECT_EQ(weeds, 1);
}

// The unforced hits come at 0, 80 and 160, but only the first costs health, since the rock ignores
// the others once attacked. The mark's forced hit follows when the three pieces are done, at 240.
TEST_F(Clearing, ARockTakesOneUnforcedHitPerChainAndAMarkHitsItAgain) {
  use({"1R11111", "1111111"});
  auto* rock = static_cast<TestObstacle*>(board->pieceAt(2, 2));
  // Row 1 below it, (2,1) left and (2,3) right: three cleared neighbours.
  board->at(2, 2).isHighlighted = true;
  clear({{2, 1}, {1, 2}, {2, 3}});
  EXPECT_EQ(rock->health, 1);  // one unforced hit, one forced hit of the mark
  ASSERT_EQ(rock->attacks.size(), 4u);
  EXPECT_FALSE(rock->attacks[2].force);
  EXPECT_TRUE(rock->attacks[3].force);
  EXPECT_DOUBLE_EQ(rock->attacks[3].delay, 80 * 3);
  EXPECT_FALSE(board->at(2, 2).isHighlighted);
}

// The key comes after the caged piece in the chain and still frees it, so its place in the chain
// does not matter.
TEST_F(Clearing, ABuriedRororoGoesOnlyWithAKeyInTheChain) {
  use({"1111111", "CK1...."});
  clear({{1, 1}, {1, 2}, {1, 3}});
  EXPECT_EQ(effects->removals.size(), 3u);

  use({"1111111", "C11...."});
  clear({{1, 1}, {1, 2}, {1, 3}});
  EXPECT_EQ(effects->removals.size(), 2u);
  EXPECT_NE(board->pieceAt(1, 1), nullptr);
  EXPECT_EQ(board->pieceAt(1, 1)->type, PieceType::Caged);
}

TEST_F(Clearing, ASnowedRororoLosesItsSnowAndStaysAndDoesNotHitItsNeighbours) {
  use({"W......", "S11...."});
  auto* snowed = static_cast<TestSnowed*>(board->pieceAt(1, 1));
  clear({{1, 1}, {1, 2}, {1, 3}});
  EXPECT_EQ(board->pieceAt(1, 1), snowed);
  EXPECT_FALSE(snowed->snowed);
  EXPECT_DOUBLE_EQ(snowed->meltedAt, 0);
  EXPECT_NE(board->pieceAt(2, 1), nullptr);  // the weed above the snowed piece is not hit
  EXPECT_EQ(effects->removals.size(), 2u);
}

// Marked cells start when the chain's three intervals are over, at 240. The first goes at 280 for
// 100 * 2 = 200 points. The end is the delay of the latest marked cell, 360, with no further
// interval added.
TEST_F(Clearing, MarkedCellsClearAfterTheChainAtTheirOwnDelayAndMultiplier) {
  use({"2222222", "111...."});
  BoardCell& a = board->at(2, 5);
  a.isHighlighted = true;
  a.delay = 40;
  a.multiplier = 2;
  BoardCell& b = board->at(2, 7);
  b.isHighlighted = true;
  b.delay = 120;
  const double end = clear({{1, 1}, {1, 2}, {1, 3}});
  ASSERT_EQ(effects->removals.size(), 5u);
  EXPECT_EQ(effects->removals[3].cell, (CellPosition{2, 5}));
  EXPECT_DOUBLE_EQ(effects->removals[3].delay, 240 + 40);
  EXPECT_EQ(effects->removals[3].points, 200);
  EXPECT_DOUBLE_EQ(effects->removals[4].delay, 240 + 120);
  EXPECT_DOUBLE_EQ(end, 360);
  EXPECT_FALSE(a.isHighlighted);
  EXPECT_EQ(a.multiplier, 1);
}

// The third piece's own 100 points times the cell's 3 give 300.
TEST_F(Clearing, AMarkedChainPieceScoresByItsCellMultiplier) {
  use({"2222222", "111...."});
  board->at(1, 3).isHighlighted = true;
  board->at(1, 3).multiplier = 3;
  clear({{1, 1}, {1, 2}, {1, 3}});
  EXPECT_EQ(effects->removals[2].points, 300);
}

}  // namespace
}  // namespace hv::test
