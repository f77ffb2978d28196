// Which cells a chain's specials mark, on the board model alone.
#include <gtest/gtest.h>

#include <set>

#include "board/powerup_areas.h"
#include "text_board.h"

namespace hv::test {
namespace {

// A Rororo that carries a special, as the rules see it.
class SpecialPiece : public Piece {
 public:
  SpecialPiece(int kind, int type) : Piece(rororoTraits(kind)), type_(type) {}
  int specialType() const override { return type_; }
  void resetSpecial() override { ++resets; }
  int resets = 0;

 private:
  int type_;
};

constexpr Point kCentre{320, 568};

// A full 9-row board of kind-2 Rororos.
BoardModel fullBoard() {
  return boardFrom(std::vector<std::string>(9, "2222222"));
}

Piece* putSpecial(BoardModel& board, int row, int column, int type) {
  if (auto old = board.take(row, column)) old.reset();
  auto piece = std::make_shared<SpecialPiece>(2, type);
  board.place(piece, row, column);
  return piece.get();
}

// The chain along the given cells: its pieces are selected (not selectable).
std::vector<Piece*> chainOf(BoardModel& board, const std::vector<CellPosition>& cells) {
  std::vector<Piece*> chain;
  for (auto [r, c] : cells) {
    Piece* piece = board.pieceAt(r, c);
    piece->isSelectable = false;
    chain.push_back(piece);
  }
  return chain;
}

// The highlighted cells drawn as text, top row first: '#' marked, '.' not, digits for multipliers > 1.
std::vector<std::string> marks(const BoardModel& board) {
  std::vector<std::string> rows;
  for (int r = board.levelSize(); r >= 1; --r) {
    std::string line;
    for (int c = 1; c <= kColumns; ++c) {
      const BoardCell& cell = board.at(r, c);
      line += !cell.isHighlighted ? '.' : cell.multiplier > 1 ? char('0' + cell.multiplier) : '#';
    }
    rows.push_back(line);
  }
  return rows;
}

TEST(FiringType, ALineCaughtByItsOwnDirectionFiresAcross) {
  struct Case {
    int type, cause, fires;
  };
  for (const Case& c :
       {Case{kColumnSpecial, kCaughtByColumn, kRowSpecial}, Case{kRowSpecial, kCaughtByRow, kColumnSpecial},
        Case{kColumnSpecial, kCaughtByRow, kColumnSpecial}, Case{kRowSpecial, kCaughtByColumn, kRowSpecial},
        Case{kColumnSpecial, kCaughtBySquare, kColumnSpecial},
        Case{kRowSpecial, kCaughtByFinale, kRowSpecial}, Case{kAreaSpecial, kCaughtByColumn, kAreaSpecial},
        Case{kAreaSpecial, kCaughtByRow, kAreaSpecial}})
    EXPECT_EQ(firingType(c.type, c.cause), c.fires) << "type " << c.type << " cause " << c.cause;
}

// The chain runs along row 2 from column 1 to column 4 and ends at (2, 4); the listed specials
// stand in its first cells.
struct AreaCase {
  const char* name;
  std::vector<int> specials;
  std::vector<std::string> expected;
};

class ChainSpecials : public ::testing::TestWithParam<AreaCase> {};

TEST_P(ChainSpecials, MarkAroundTheLastPiece) {
  const AreaCase& c = GetParam();
  BoardModel board = fullBoard();
  for (std::size_t i = 0; i < c.specials.size(); ++i) putSpecial(board, 2, int(i) + 1, c.specials[i]);
  auto chain = chainOf(board, {{2, 1}, {2, 2}, {2, 3}, {2, 4}});
  PowerupAreas areas(board, kCentre, kCentre);
  const PreviewOutcome outcome = areas.preview(chain);
  EXPECT_EQ(marks(board), c.expected) << c.name;
  EXPECT_EQ(outcome.last, chain.back());
  EXPECT_EQ(outcome.gathered.size(), c.specials.size());
}

INSTANTIATE_TEST_SUITE_P(Areas, ChainSpecials,
                         ::testing::Values(
                             // One column and one area special: three columns. The last cell is covered by
                             // its own highlight and again by the marks, so it counts twice.
                             AreaCase{"column+area",
                                      {kColumnSpecial, kAreaSpecial},
                                      {"..###..", "..###..", "..###..", "..###..", "..###..", "..###..",
                                       "..###..", "..#2#..", "..###.."}},
                             AreaCase{"two rows",
                                      {kRowSpecial, kRowSpecial},
                                      {".......", ".......", ".......", ".......", ".......", ".......",
                                       "#######", "###2###", "#######"}},
                             AreaCase{"one area",
                                      {kAreaSpecial},
                                      {".......", ".......", ".......", ".......", ".......", ".......",
                                       "..###..", "..#2#..", "..###.."}},
                             AreaCase{"two areas",
                                      {kAreaSpecial, kAreaSpecial},
                                      {".......", ".......", ".......", ".......", ".......", ".#####.",
                                       ".#####.", ".##2##.", ".#####."}},
                             AreaCase{"column+row",
                                      {kColumnSpecial, kRowSpecial},
                                      {"...#...", "...#...", "...#...", "...#...", "...#...", "...#...",
                                       "...#...", "###3###", "...#..."}}),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

TEST(PowerupAreas, LineMarksFireOutwardsFromTheirOrigin) {
  BoardModel board = fullBoard();
  putSpecial(board, 2, 1, kColumnSpecial);
  auto chain = chainOf(board, {{2, 1}, {3, 2}, {4, 3}});
  PowerupAreas areas(board, kCentre, kCentre);
  areas.preview(chain);
  for (int r = 1; r <= 9; ++r) EXPECT_DOUBLE_EQ(board.at(r, 3).delay, 40.0 * std::abs(4 - r)) << "row " << r;
  EXPECT_FALSE(board.at(4, 2).isHighlighted);
}

TEST(PowerupAreas, TheLastPieceCarriesOneLineEffectPerMarkedLine) {
  BoardModel board = fullBoard();
  putSpecial(board, 1, 1, kColumnSpecial);
  putSpecial(board, 1, 2, kAreaSpecial);
  auto chain = chainOf(board, {{1, 1}, {1, 2}, {1, 3}});
  PowerupAreas areas(board, kCentre, {100, 200});
  areas.preview(chain);
  const auto& effects = chain.back()->effects;
  ASSERT_EQ(effects.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(effects[i].type, kLinearPowerupParticles);
    EXPECT_FLOAT_EQ(effects[i].rotation, 90);
    EXPECT_FLOAT_EQ(effects[i].xPos, BoardModel::cellCentre(kCentre, 1, int(i) + 2).x);
    EXPECT_FLOAT_EQ(effects[i].yPos, 200);  // the screen centre as the piece layer sees it
  }
  // Only the last piece carries the chain's effects.
  EXPECT_TRUE(chain[0]->effects.empty());
}

TEST(PowerupAreas, OnlyAreaSpecialsBlastASquareWithOneEffectOfTheirCount) {
  BoardModel board = fullBoard();
  putSpecial(board, 5, 3, kAreaSpecial);
  putSpecial(board, 5, 4, kAreaSpecial);
  auto chain = chainOf(board, {{5, 3}, {5, 4}, {5, 5}});
  PowerupAreas areas(board, kCentre, kCentre);
  areas.preview(chain);
  ASSERT_EQ(chain.back()->effects.size(), 1u);
  EXPECT_EQ(chain.back()->effects[0].type, kAreaPowerupParticles);
  EXPECT_EQ(chain.back()->effects[0].size, 2);
  // Every cell of the square fires together, 40 ms per unit of radius after the centre.
  EXPECT_DOUBLE_EQ(board.at(3, 7).delay, 80);
  EXPECT_DOUBLE_EQ(board.at(7, 3).delay, 80);
}

struct TurnCase {
  const char* name;
  int chainSpecial;   // fired by the chain along row 1 ending at (1, 3)
  int caughtSpecial;  // stands at (5, 3), or at (1, 6) for a row mark
  CellPosition caughtAt;
  int firesAs;
  std::vector<std::string> expected;
};

class CaughtSpecial : public ::testing::TestWithParam<TurnCase> {};

TEST_P(CaughtSpecial, FiresByTheTurningRule) {
  const TurnCase& c = GetParam();
  BoardModel board = fullBoard();
  putSpecial(board, 1, 1, c.chainSpecial);
  Piece* caught = putSpecial(board, c.caughtAt.row, c.caughtAt.column, c.caughtSpecial);
  auto chain = chainOf(board, {{1, 1}, {1, 2}, {1, 3}});
  PowerupAreas areas(board, kCentre, kCentre);
  const PreviewOutcome outcome = areas.preview(chain);
  EXPECT_EQ(marks(board), c.expected) << c.name;
  const bool turns = c.firesAs != c.caughtSpecial;
  ASSERT_EQ(outcome.turned.size(), turns ? 1u : 0u);
  if (turns) {
    EXPECT_EQ(outcome.turned[0].first, caught);
    EXPECT_EQ(outcome.turned[0].second, c.firesAs);
  }
  ASSERT_EQ(caught->effects.size(), 1u);
  EXPECT_FLOAT_EQ(caught->effects[0].rotation, c.firesAs == kColumnSpecial ? 90.f : 0.f);
}

INSTANTIATE_TEST_SUITE_P(Reactions, CaughtSpecial,
                         ::testing::Values(
                             // A column special hit by another column's clearing clears its row.
                             TurnCase{"column_by_column",
                                      kColumnSpecial,
                                      kColumnSpecial,
                                      {5, 3},
                                      kRowSpecial,
                                      {"..#....", "..#....", "..#....", "..#....", "##2####", "..#....",
                                       "..#....", "..#....", "..2...."}},
                             // A column special hit by a row clears its column.
                             TurnCase{"column_by_row",
                                      kRowSpecial,
                                      kColumnSpecial,
                                      {1, 6},
                                      kColumnSpecial,
                                      {".....#.", ".....#.", ".....#.", ".....#.", ".....#.", ".....#.",
                                       ".....#.", ".....#.", "##2##2#"}},
                             // A row special hit by a row clears its column.
                             TurnCase{"row_by_row",
                                      kRowSpecial,
                                      kRowSpecial,
                                      {1, 6},
                                      kColumnSpecial,
                                      {".....#.", ".....#.", ".....#.", ".....#.", ".....#.", ".....#.",
                                       ".....#.", ".....#.", "##2##2#"}},
                             // A row special hit by a column clears its row.
                             TurnCase{"row_by_column",
                                      kColumnSpecial,
                                      kRowSpecial,
                                      {5, 3},
                                      kRowSpecial,
                                      {"..#....", "..#....", "..#....", "..#....", "##2####", "..#....",
                                       "..#....", "..#....", "..2...."}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PowerupAreas, OverlappingSpecialsFireOnceAndTheOverlapCountsTwice) {
  BoardModel board = fullBoard();
  Piece* a = putSpecial(board, 5, 3, kAreaSpecial);
  Piece* b = putSpecial(board, 5, 4, kAreaSpecial);
  for (Piece* p : {a, b}) p->isSelectable = false;  // the finale lists them
  PowerupAreas areas(board, kCentre, kCentre);
  areas.preview({}, {{a, kCaughtByFinale}, {b, kCaughtByFinale}});
  EXPECT_EQ(marks(board), (std::vector<std::string>{".......", ".......", ".......", ".#22#..", ".#22#..",
                                                    ".#22#..", ".......", ".......", "......."}));
  EXPECT_EQ(a->effects.size(), 1u);
  EXPECT_EQ(b->effects.size(), 1u);
}

TEST(PowerupAreas, ASpecialCaughtTwiceIsQueuedOnce) {
  BoardModel board = fullBoard();
  putSpecial(board, 1, 1, kColumnSpecial);
  putSpecial(board, 1, 2, kRowSpecial);
  auto* caught = static_cast<SpecialPiece*>(putSpecial(board, 1, 5, kAreaSpecial));
  // The chain's row catches the area special at (1, 5), whose square catches the one at (2, 6),
  // whose square covers (1, 5) again.
  putSpecial(board, 2, 6, kAreaSpecial);
  auto chain = chainOf(board, {{1, 1}, {1, 2}, {1, 3}});
  PowerupAreas areas(board, kCentre, kCentre);
  areas.preview(chain);
  EXPECT_EQ(caught->effects.size(), 1u);
  // Row 1 (the chain's line), the 3x3 squares of both area specials and column 3.
  EXPECT_TRUE(board.at(3, 7).isHighlighted);
  EXPECT_EQ(board.at(2, 5).multiplier, 2);  // both squares
}

TEST(PowerupAreas, ANewPreviewStartsFromAClearBoard) {
  BoardModel board = fullBoard();
  auto* special = static_cast<SpecialPiece*>(putSpecial(board, 1, 1, kColumnSpecial));
  auto chain = chainOf(board, {{1, 1}, {1, 2}, {1, 3}});
  PowerupAreas areas(board, kCentre, kCentre);
  areas.preview(chain);
  ASSERT_TRUE(board.at(9, 3).isHighlighted);
  Piece* last = chain.back();
  ASSERT_FALSE(last->effects.empty());
  areas.preview({});  // the chain is gone
  EXPECT_EQ(marks(board), std::vector<std::string>(9, "......."));
  EXPECT_DOUBLE_EQ(board.at(9, 3).delay, 0);
  EXPECT_TRUE(last->effects.empty());
  EXPECT_EQ(special->resets, 2);  // each preview puts the gathered special back first
}

TEST(PowerupAreas, EmptyAndOutOfWindowCellsAreNeverMarked) {
  // A tall board with rows 3 to 11 in play; a hole at (5, 3).
  BoardModel board = boardFrom(std::vector<std::string>(11, "2222222"));
  board.windowTopRow = 11;
  board.windowBottomRow = 3;
  board.take(5, 3);
  putSpecial(board, 3, 3, kColumnSpecial);
  auto chain = chainOf(board, {{3, 3}, {3, 4}, {4, 3}});
  PowerupAreas areas(board, kCentre, kCentre);
  areas.preview(chain);
  EXPECT_FALSE(board.at(5, 3).isHighlighted);
  EXPECT_DOUBLE_EQ(board.at(5, 3).delay, 0);
  EXPECT_FALSE(board.at(2, 3).isHighlighted);
  EXPECT_FALSE(board.at(1, 3).isHighlighted);
  EXPECT_TRUE(board.at(11, 3).isHighlighted);
}

}  // namespace
}  // namespace hv::test
