// What each board booster marks and clears from its target, on the board model alone.
#include <gtest/gtest.h>

#include "board/booster_areas.h"
#include "text_board.h"

namespace hv::test {
namespace {

constexpr Point kCentre{320, 568};

// A Rororo that carries a special, as the rules see it.
class SpecialPiece : public Piece {
 public:
  SpecialPiece(int kind, int type) : Piece(rororoTraits(kind)), type_(type) {}
  // The board holds its pieces as Piece pointers, so this override is what lets the area code see
  // the special.
  int specialType() const override { return type_; }

 private:
  int type_;
};

// A text board whose 'c', 'r' and 'a' are kind-1 Rororos with a column, row or area special, 'd'
// and 'e' kind-3 and kind-2 Rororos with a column special, and 'G' a gem.
std::shared_ptr<Piece> makePiece(char c) {
  if (c == 'c') return std::make_shared<SpecialPiece>(1, kColumnSpecial);
  if (c == 'd') return std::make_shared<SpecialPiece>(3, kColumnSpecial);
  if (c == 'e') return std::make_shared<SpecialPiece>(2, kColumnSpecial);
  if (c == 'r') return std::make_shared<SpecialPiece>(1, kRowSpecial);
  if (c == 'a') return std::make_shared<SpecialPiece>(1, kAreaSpecial);
  if (c == 'G') return std::make_shared<Piece>(PieceTraits{.type = PieceType::Gem, .id = std::string("gem")});
  // Any other letter keeps its usual meaning, so a test can mix specials with plain kinds, rocks,
  // weeds and keys in one drawing.
  return rulesPieceFor(c);
}

// The order of the members matters. C++ initialises them as declared, and areas is built from
// model, and boosters from both, so model has to stay first and boosters last.
struct Board {
  BoardModel model;
  PowerupAreas areas;
  BoosterAreas boosters;
  explicit Board(const std::vector<std::string>& rows)
      : model(boardFrom(rows, 0, makePiece)),
        areas(model, kCentre, kCentre),
        boosters(areas, model, kCentre) {
    // Puts every row in the window, since a cell outside it is no target: on a board of three
    // rows, row 4 is refused even for the Blaster.
    model.windowBottomRow = 1;
    model.windowTopRow = model.levelSize();
  }
};

// The marked cells, top row first: '#' marked, '.' not.
std::vector<std::string> marks(const BoardModel& board) {
  std::vector<std::string> rows;
  // Row 1 is the bottom of the board, so the loop runs downwards to make the result read like the
  // strings a board is built from.
  for (int r = board.levelSize(); r >= 1; --r) {
    std::string line;
    for (int c = 1; c <= kColumns; ++c) line += board.at(r, c).isHighlighted ? '#' : '.';
    rows.push_back(line);
  }
  return rows;
}

// The clearing drawn as text: 'x' removed, 'h' hit, 's' snow broken, '.' untouched.
std::vector<std::string> clearingMap(const BoardModel& board, const BoosterClearing& plan) {
  // Row r is drawn in string levelSize - r and column c at character c - 1. On five rows, a hit at
  // row 3, column 4 lands in rows[2][3]. A second hit on the same cell would draw over the first,
  // so the map does not show how often a cell is hit.
  std::vector<std::string> rows(std::size_t(board.levelSize()), std::string(kColumns, '.'));
  for (const BoosterHit& hit : plan.hits) {
    const char mark = hit.action == BoosterAction::Remove ? 'x'
                      : hit.action == BoosterAction::Hit  ? 'h'
                                                          : 's';
    rows[std::size_t(board.levelSize() - hit.cell.row)][std::size_t(hit.cell.column - 1)] = mark;
  }
  return rows;
}

// One plain kind and no specials, so what a booster clears here depends on the target alone.
const std::vector<std::string> kFive = {"2222222", "2222222", "2222222", "2222222", "2222222"};

// The target is row, then column, counted from 1 at the bottom left, while the strings start with
// the top row. On kFive, {1, 1} is therefore the first character of the last string.
struct ClearCase {
  const char* name;
  BoardBooster booster;
  std::vector<std::string> board;
  CellPosition target;
  std::vector<std::string> cleared;  // what the clearing does, as clearingMap draws it
};

TEST(BoosterAreas, EachBoosterClearsItsCellsFromTheTarget) {
  // Two boosters can treat the same piece differently: the Bomb only hits a weed, while the
  // Blaster removes it, and a rock is hit by both. The Blaster's lines also go on past what they
  // leave alone: in "2K22C22" the key and the buried Rororo stay, and the 2s beyond them are
  // removed.
  const std::vector<ClearCase> cases = {
      {"bomb in the centre",
       BoardBooster::Bomb,
       kFive,
       {3, 4},
       {".......", ".......", "...x...", ".......", "......."}},
      {"bomb in a corner",
       BoardBooster::Bomb,
       kFive,
       {1, 1},
       {".......", ".......", ".......", ".......", "x......"}},
      {"bomb on a rock cracks it",
       BoardBooster::Bomb,
       {"2222222", "222R222", "2222222"},
       {2, 4},
       {".......", "...h...", "......."}},
      {"bomb on a weed hits it",
       BoardBooster::Bomb,
       {"2222222", "222W222", "2222222"},
       {2, 4},
       {".......", "...h...", "......."}},
      {"bomb on snow breaks it",
       BoardBooster::Bomb,
       {"2222222", "222S222", "2222222"},
       {2, 4},
       {".......", "...s...", "......."}},
      {"bomb on a column special clears its column",
       BoardBooster::Bomb,
       {"2222222", "2222222", "222e222", "2222222", "2222222"},
       {3, 4},
       {"...x...", "...x...", "...x...", "...x...", "...x..."}},
      {"blaster in the centre",
       BoardBooster::Blaster,
       kFive,
       {3, 4},
       {"...x...", "...x...", "xxxxxxx", "...x...", "...x..."}},
      {"blaster in a corner",
       BoardBooster::Blaster,
       kFive,
       {1, 1},
       {"x......", "x......", "x......", "x......", "xxxxxxx"}},
      {"blaster beside a rock hits the rock and removes a weed",
       BoardBooster::Blaster,
       {"2222222", "22R2W22", "2222222"},
       {2, 4},
       {"...x...", "xxhxxxx", "...x..."}},
      {"blaster leaves keys, buried Rororos and gems",
       BoardBooster::Blaster,
       {"222G222", "2K22C22", "2222222"},
       {2, 4},
       {".......", "x.xx.xx", "...x..."}},
      {"blaster breaks snow on its lines",
       BoardBooster::Blaster,
       {"222S222", "2222222", "2222222"},
       {2, 4},
       {"...s...", "xxxxxxx", "...x..."}},
      {"blaster on a border cell clears the lines through it",
       BoardBooster::Blaster,
       {"2222222", "#222222", "2222222"},
       {2, 1},
       {"x......", ".xxxxxx", "x......"}},
      {"basket takes every Rororo of the kind",
       BoardBooster::Basket,
       {"1212121", "2222222", "3113113"},
       {1, 2},
       {"x.x.x.x", ".......", ".xx.xx."}},
      {"basket on a snowed Rororo breaks the snow of the kind",
       BoardBooster::Basket,
       {"1S22222", "2222211"},
       {2, 2},
       {"xs.....", ".....xx"}},
      {"wheelbarrow on a web takes every web",
       BoardBooster::Wheelbarrow,
       {"w22R22w", "22w2R22"},
       {1, 3},
       {"h.....h", "..h...."}},
      {"wheelbarrow on a rock takes every rock",
       BoardBooster::Wheelbarrow,
       {"w22R22w", "22w2R22"},
       {2, 4},
       {"...h...", "....h.."}},
  };
  for (const ClearCase& c : cases) {
    // A new board for each case, because a preview leaves marks and a selection on the model.
    Board board(c.board);
    // The preview has to come first: clearing is given no target and plans from what the last
    // preview set up. A failed assertion here leaves the whole test, so the cases after it do not
    // run.
    ASSERT_TRUE(board.boosters.preview(c.booster, c.target).marked) << c.name;
    EXPECT_EQ(clearingMap(board.model, board.boosters.clearing(c.booster)), c.cleared) << c.name;
    EXPECT_TRUE(board.model.at(c.target.row, c.target.column).isSelected) << c.name;
  }
}

TEST(BoosterAreas, TargetsFollowEachBoostersRule) {
  // The first string is row 3, so its key is at {3, 2}, and the border cell of the last string is
  // at {1, 1}.
  Board board({"2K2G2R2", "2C2w2S2", "#2W2222"});
  struct Case {
    BoardBooster booster;
    CellPosition cell;
    bool takes;
  };
  // The Blaster takes the border cell and the key that the Bomb refuses, as it needs only a cell
  // in the window. The Wheelbarrow takes the web and the rock, but neither the weed nor a plain
  // Rororo.
  const std::vector<Case> cases = {
      {BoardBooster::Bomb, {3, 1}, true},         {BoardBooster::Bomb, {3, 2}, false},  // a key
      {BoardBooster::Bomb, {3, 4}, false},                                              // a gem
      {BoardBooster::Bomb, {2, 2}, false},                                              // a buried Rororo
      {BoardBooster::Bomb, {3, 6}, true},                                               // a rock
      {BoardBooster::Bomb, {1, 1}, false},                                              // a border cell
      {BoardBooster::Blaster, {1, 1}, true},      {BoardBooster::Blaster, {3, 2}, true},
      {BoardBooster::Basket, {3, 1}, true},       {BoardBooster::Basket, {2, 6}, true},  // snowed
      {BoardBooster::Basket, {1, 3}, false},                                             // a weed
      {BoardBooster::Basket, {2, 2}, false},      {BoardBooster::Wheelbarrow, {2, 4}, true},
      {BoardBooster::Wheelbarrow, {3, 6}, true},  {BoardBooster::Wheelbarrow, {1, 3}, false},
      {BoardBooster::Wheelbarrow, {3, 1}, false}, {BoardBooster::Blaster, {4, 1}, false},  // off the window
  };
  for (const Case& c : cases)
    EXPECT_EQ(takesTarget(c.booster, board.model, c.cell), c.takes)
        << boardBoosterName(c.booster) << " at " << c.cell.row << "," << c.cell.column;
  // A cell the booster does not take marks nothing and leaves the last preview cleared.
  board.boosters.preview(BoardBooster::Blaster, {2, 4});
  EXPECT_FALSE(board.boosters.preview(BoardBooster::Bomb, {3, 2}).marked);
  EXPECT_EQ(marks(board.model), (std::vector<std::string>{".......", ".......", "......."}));
}

TEST(BoosterAreas, DuringTheTutorialOnlyItsCellsAreTargets) {
  Board board(kFive);
  board.model.at(1, 1).isTutorial = true;
  for (BoardBooster booster : {BoardBooster::Bomb, BoardBooster::Blaster, BoardBooster::Basket}) {
    // The last argument tells whether the tutorial is running. Both cells hold a plain 2, so the
    // refusal of {1, 2} can come only from its isTutorial flag, and with false that flag no longer
    // counts.
    EXPECT_TRUE(takesTarget(booster, board.model, {1, 1}, true));
    EXPECT_FALSE(takesTarget(booster, board.model, {1, 2}, true));
    EXPECT_TRUE(takesTarget(booster, board.model, {1, 2}, false));
  }
}

TEST(BoosterAreas, WheelbarrowAndBombNeedSomethingOnTheBoard) {
  Board rororos(kFive);
  EXPECT_FALSE(hasTarget(BoardBooster::Wheelbarrow, rororos.model));
  EXPECT_TRUE(hasTarget(BoardBooster::Bomb, rororos.model));
  // Keys and gems fill the board, and neither the Bomb nor the Basket takes one as its target.
  Board keys({"KKKKKKK", "GGGGGGG"});
  EXPECT_FALSE(hasTarget(BoardBooster::Bomb, keys.model));
  EXPECT_FALSE(hasTarget(BoardBooster::Basket, keys.model));
  // The Blaster takes any cell, but finds nothing there it may clear.
  ASSERT_TRUE(keys.boosters.preview(BoardBooster::Blaster, {1, 1}).marked);
  // An accepted target does not promise any work: the preview is marked, yet the plan has no hits.
  // Code that uses a booster has to look at both.
  EXPECT_TRUE(keys.boosters.clearing(BoardBooster::Blaster).empty());
}

TEST(BoosterAreas, TheBlasterFiresOutwardsAndWaitsForItsLastCell) {
  Board board(std::vector<std::string>(9, "2222222"));
  board.boosters.preview(BoardBooster::Blaster, {5, 4});
  const BoosterClearing plan = board.boosters.clearing(BoardBooster::Blaster);
  // The row has 7 cells and the column 9, and the target belongs to both: 7 + 9 - 1 = 15.
  ASSERT_EQ(plan.hits.size(), 15u);
  for (const BoosterHit& hit : plan.hits) {
    // On a cross one of the two terms is 0, so the sum is the number of steps from the target.
    // Cell {5, 1} is 3 steps away and waits 120; cell {9, 4} is 4 steps away and waits 160.
    const int distance = std::abs(hit.cell.row - 5) + std::abs(hit.cell.column - 4);
    EXPECT_DOUBLE_EQ(hit.delay, 40.0 * distance) << hit.cell.row << "," << hit.cell.column;
    EXPECT_EQ(hit.points, 100);
  }
  // The 160 is the delay of the farthest cells, in rows 1 and 9 at 4 steps of 40. The 450 comes on
  // top, so the wait ends after the last cell has been hit.
  EXPECT_DOUBLE_EQ(plan.waitMs, 160 + 450);
  EXPECT_FALSE(plan.restoreBarAtOnce);
  // The target plays a cross of two lines.
  const auto& effects = board.model.pieceAt(5, 4)->effects;
  ASSERT_EQ(effects.size(), 2u);
  EXPECT_FLOAT_EQ(effects[0].rotation, 0);
  EXPECT_FLOAT_EQ(effects[1].rotation, 90);
}

TEST(BoosterAreas, SpecialsSetOffByABoosterFire) {
  // The Bomb's target fires as it lies; a column special caught by the Blaster's column fires
  // across; the Basket's specials fire as they lie, and a line they cross does not turn.
  {
    Board board(kFive);
    // The plain 2 is taken off first, so that the special is the only piece put in the cell.
    board.model.take(3, 4);
    board.model.place(std::make_shared<SpecialPiece>(2, kRowSpecial), 3, 4);
    board.boosters.preview(BoardBooster::Bomb, {3, 4});
    EXPECT_EQ(marks(board.model),
              (std::vector<std::string>{".......", ".......", "#######", ".......", "......."}));
    EXPECT_EQ(board.model.pieceAt(3, 4)->effects.back().size, kBoosterBurstSize);
  }
  {
    Board board({"2222222", "2222222", "2c22222", "2222222", "2222222"});
    // The special at {3, 2} lies in the column the Blaster clears, where firing along that column
    // would add nothing. It is turned into a row special, so row 3 is marked as well, and turned
    // lists it with its new type.
    const auto preview = board.boosters.preview(BoardBooster::Blaster, {1, 2});
    EXPECT_EQ(marks(board.model),
              (std::vector<std::string>{".#.....", ".#.....", "#######", ".#.....", "#######"}));
    ASSERT_EQ(preview.turned.size(), 1u);
    EXPECT_EQ(preview.turned[0].second, kRowSpecial);
  }
  {
    // Kind 1 is at {1, 1}, {3, 1}, {3, 2} and {2, 5}. The row special at {3, 2} marks row 3 and
    // the column special at {2, 5} marks column 5, which catches the kind-3 special at {4, 5}. Had
    // that one turned, row 4 would be marked from end to end.
    Board board({"3333333", "3333d33", "1r33333", "3333c33", "1333333"});
    const auto preview = board.boosters.preview(BoardBooster::Basket, {1, 1});
    // The row and column specials of the kind clear their lines; the column special of another kind
    // that the column catches fires along its own column, not across its row.
    EXPECT_EQ(marks(board.model),
              (std::vector<std::string>{"....#..", "....#..", "#######", "....#..", "#...#.."}));
    EXPECT_TRUE(preview.turned.empty());
  }
}

TEST(BoosterAreas, ClearingThePreviewUnmarksAndUnselects) {
  Board board(kFive);
  board.boosters.preview(BoardBooster::Blaster, {3, 4});
  // Takes no cells, so it has to undo all that the last preview left: marks, selection and the
  // effects on the pieces.
  board.boosters.clear();
  EXPECT_EQ(marks(board.model), (std::vector<std::string>(5, ".......")));
  board.model.forEachInWindow([](BoardCell& cell) {
    EXPECT_FALSE(cell.isSelected);
    // A cell may hold no object, so the pointer is tested before its effects are read.
    if (cell.object) {
      EXPECT_TRUE(cell.object->effects.empty());
    }
  });
}

TEST(BoosterAreas, NamesRoundTrip) {
  for (BoardBooster booster :
       {BoardBooster::Bomb, BoardBooster::Blaster, BoardBooster::Basket, BoardBooster::Wheelbarrow})
    EXPECT_EQ(boardBoosterNamed(boardBoosterName(booster)), booster);
  // A name that belongs to none of the four board boosters gives no value, so callers must be
  // ready for an empty result.
  EXPECT_EQ(boardBoosterNamed("Extra Moves"), std::nullopt);
}

}  // namespace
}  // namespace hv::test
