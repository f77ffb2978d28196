// While a chain is drawn its specials gather at its last piece and the cells they will clear light
// up; releasing it clears exactly those cells, each scoring 100 times the areas covering it.
#include "pieces/rock.h"
#include "powerups_fixture.h"

namespace hv::test {
namespace {

using Cells = std::set<std::pair<int, int>>;

Cells square(int row, int column, int radius) {
  Cells cells;
  for (int r = row - radius; r <= row + radius; ++r)
    for (int c = column - radius; c <= column + radius; ++c) cells.insert({r, c});
  return cells;
}
Cells columns(int first, int last) {
  Cells cells;
  for (int c = first; c <= last; ++c)
    for (int r = 1; r <= 9; ++r) cells.insert({r, c});
  return cells;
}
Cells rows(int first, int last) {
  Cells cells;
  for (int r = first; r <= last; ++r)
    for (int c = 1; c <= kColumns; ++c) cells.insert({r, c});
  return cells;
}

struct PreviewCase {
  const char* name;
  std::vector<int> specials;  // on the chain's first pieces
  Cells cleared;
};

class Preview : public PowerupSceneTest, public ::testing::WithParamInterface<PreviewCase> {};

// The chain runs along row 4 from column 1 and ends at (4, 4).
TEST_P(Preview, MarksGatherAndClear) {
  const PreviewCase& c = GetParam();
  openLevel(fixedLevel(5, {"2323232", "3232323", "2323232", "1111323"}));
  for (std::size_t i = 0; i < c.specials.size(); ++i) giveSpecial(4, int(i) + 1, c.specials[i]);
  drawChain({{4, 1}, {4, 2}, {4, 3}, {4, 4}});
  Cells marked = c.cleared;
  EXPECT_EQ(highlightedCells(), marked);
  EXPECT_EQ(board().at(4, 4).multiplier, 2);  // the last piece scores at least double

  // The specials stand at the chain's end, in the piece layer, behind the last piece.
  BoardPiece* last = scene().pieceAt(4, 4);
  for (std::size_t i = 0; i < c.specials.size(); ++i) {
    const auto& group = rororoAt(4, int(i) + 1)->special.group;
    EXPECT_EQ(group->parent(), scene().layers.pieces.get());
    EXPECT_FLOAT_EQ(group->x, last->x);
    EXPECT_FLOAT_EQ(group->y, last->y);
    EXPECT_LT(group->index(), last->index());
  }
  for (auto [r, col] : marked) EXPECT_FLOAT_EQ(scene().cellView(r, col).highlight->alpha, 0) << "fading in";
  rt.advanceFrames(20);
  EXPECT_FLOAT_EQ(scene().cellView(4, 4).highlight->alpha, 0.5f);

  Cells gone = marked;
  for (int col = 1; col <= 4; ++col) gone.insert({4, col});
  Cells untouched;
  for (int r = 1; r <= 9; ++r)
    for (int col = 1; col <= kColumns; ++col)
      if (!gone.count({r, col})) untouched.insert({r, col});
  const auto clearedPieces = piecesIn(gone);
  const auto keptPieces = piecesIn(untouched);
  const int points = expectedPoints();
  release();
  EXPECT_EQ(alive(clearedPieces), 0);
  EXPECT_EQ(alive(keptPieces), int(keptPieces.size()));
  EXPECT_EQ(state().levelScore, points);
  EXPECT_TRUE(highlightedCells().empty());
  EXPECT_TRUE(specialTypes().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Specials, Preview,
    ::testing::Values(PreviewCase{"column_and_area", {kColumnSpecial, kAreaSpecial}, columns(3, 5)},
                      PreviewCase{"two_rows", {kRowSpecial, kRowSpecial}, rows(3, 5)},
                      PreviewCase{"one_area", {kAreaSpecial}, square(4, 4, 1)},
                      PreviewCase{"two_areas", {kAreaSpecial, kAreaSpecial}, square(4, 4, 2)}),
    [](const auto& info) { return std::string(info.param.name); });

using Reactions = PowerupSceneTest;

TEST_F(Reactions, AColumnSpecialCaughtByAColumnTurnsAndClearsItsRow) {
  openLevel(fixedLevel(5, {"2323232", "3232323", "2323232", "1113232"}));
  giveSpecial(4, 1, kColumnSpecial);
  giveSpecial(7, 3, kColumnSpecial);
  Rororo* caught = rororoAt(7, 3);
  ASSERT_FLOAT_EQ(caught->special.foreground->rotation, 90);
  drawChain({{4, 1}, {4, 2}, {4, 3}});
  Cells expected = columns(3, 3);
  for (auto cell : rows(7, 7)) expected.insert(cell);
  EXPECT_EQ(highlightedCells(), expected);
  EXPECT_FLOAT_EQ(caught->special.foreground->rotation, 0);  // it lies across now
  EXPECT_EQ(board().at(7, 3).multiplier, 2);                 // covered again by its own line
  const auto row = piecesIn(rows(7, 7));
  release();
  EXPECT_EQ(alive(row), 0);
  EXPECT_TRUE(specialTypes().empty());
}

TEST_F(Reactions, CancellingThePreviewPutsTheSpecialsBack) {
  openLevel(fixedLevel(5, {"2323232", "3232323", "2323232", "1113232"}));
  giveSpecial(4, 1, kColumnSpecial);
  giveSpecial(7, 3, kColumnSpecial);
  Rororo* caught = rororoAt(7, 3);
  Rororo* first = rororoAt(4, 1);
  drawChain({{4, 1}, {4, 2}});  // too short to be a move
  ASSERT_EQ(first->special.group->parent(), scene().layers.pieces.get());
  lift();
  EXPECT_TRUE(highlightedCells().empty());
  EXPECT_EQ(first->special.group->parent(), first);
  EXPECT_FLOAT_EQ(caught->special.foreground->rotation, 90);
  EXPECT_EQ(specialTypes(), (std::multiset<int>{kColumnSpecial, kColumnSpecial}));
}

TEST_F(Reactions, OverlappingAreasFireOnceAndTheOverlapScoresDouble) {
  openLevel(fixedLevel(5, {"2323232", "3232323", "2323232", "1113232", "3232323"}));
  giveSpecial(4, 1, kAreaSpecial);
  giveSpecial(5, 4, kAreaSpecial);  // inside the chain's square
  drawChain({{4, 1}, {4, 2}, {4, 3}});
  // The chain's square around (4, 3) and the caught one's around (5, 4).
  Cells expected = square(4, 3, 1);
  for (auto cell : square(5, 4, 1)) expected.insert(cell);
  EXPECT_EQ(highlightedCells(), expected);
  for (auto [r, c] : Cells{{4, 4}, {5, 3}, {5, 4}})
    EXPECT_EQ(board().at(r, c).multiplier, 2) << r << "," << c;
  for (auto [r, c] : Cells{{3, 2}, {6, 5}, {3, 4}})
    EXPECT_EQ(board().at(r, c).multiplier, 1) << r << "," << c;
  EXPECT_EQ(board().at(4, 3).multiplier, 3);  // the last piece: its own highlight and both squares
  EXPECT_EQ(scene().pieceAt(5, 4)->effects.size(), 1u);
  const int points = expectedPoints();
  sounds.clear();
  release();
  EXPECT_EQ(state().levelScore, points);
  EXPECT_EQ(soundCount("powerup"), 2);  // each special's effects played once
}

TEST_F(Reactions, ARockInALineAndBesideTheChainLosesTwoHits) {
  auto level = fixedLevel(5, {"2323232", "3232323", "2323232", "1113232"});
  level.map.push_back({5, 3, {mapObject("rock1", MapObjectKind::Rock, 1)}, std::nullopt});
  openLevel(std::move(level));
  BoardPiece* rock = scene().pieceAt(5, 3);
  if (!rock || rock->type != PieceType::Stump) GTEST_SKIP() << "the board has no rocks yet (obstacles)";
  std::weak_ptr<BoardPiece> weak = boardPiece(board().at(5, 3).object);
  giveSpecial(4, 1, kColumnSpecial);
  // The chain ends below the rock; its column line runs through it.
  drawChain({{4, 1}, {4, 2}, {4, 3}});
  ASSERT_TRUE(board().at(5, 3).isHighlighted);
  release();
  // A rock of level 1 takes three hits: one from the chain beside it, one from the line.
  ASSERT_FALSE(weak.expired());
  EXPECT_EQ(scene().pieceAt(5, 3), weak.lock().get());
  auto* asRock = dynamic_cast<Rock*>(weak.lock().get());
  ASSERT_NE(asRock, nullptr);
  EXPECT_EQ(asRock->health, 1);
}

}  // namespace
}  // namespace hv::test
