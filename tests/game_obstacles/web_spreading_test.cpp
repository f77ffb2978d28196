#include "obstacle_fixture.h"

namespace hv::test {
namespace {

// A web at (5,4) whose neighbours are a snowed Rororo (5,3), a buried one (5,5), a key (6,4) and
// the cell below it (4,4), which each case fills. Every random Rororo is of kind 1, and the moves
// are made in columns 6 and 7, far from the web.
struct BelowCase {
  const char* label;
  std::vector<std::string> below;  // the objects of (4,4); none: a plain Rororo
  bool spreads;
  CellBack backAfter;
};

void PrintTo(const BelowCase& c, std::ostream* os) {
  *os << c.label;
}

LevelDefinition webLevel(const std::vector<std::string>& below) {
  auto level = obstacleLevel({1});
  level.GameInfo.type = ObjectiveType::Mud;  // a counter of its own, apart from the score
  level.GameInfo.amount = 99;
  level.map = {mapCell(5, 4, {"web"}), mapCell(5, 3, {"snow1"}), mapCell(5, 5, {"lock1"}),
               mapCell(6, 4, {"key2"})};
  if (!below.empty()) level.map.push_back(mapCell(4, 4, below));
  return level;
}

const std::vector<CellPosition> kFarMove{{1, 6}, {1, 7}, {2, 7}};

class WebNeighbours : public ObstacleTest, public ::testing::WithParamInterface<BelowCase> {};

TEST_P(WebNeighbours, AWebSpreadsOnlyOntoAPlainRororoAndLeavesItsMud) {
  const auto& c = GetParam();
  openLevel(webLevel(c.below));
  BoardPiece* old = scene().pieceAt(4, 4);
  play(kFarMove);
  EXPECT_EQ(countOnBoard(PieceType::Web), c.spreads ? 2 : 1);
  EXPECT_EQ(pieceAs<Web>(4, 4) != nullptr, c.spreads);
  EXPECT_EQ(logCount("Spider Web has been spread."), c.spreads ? 1 : 0);
  EXPECT_EQ(soundCount("web_spread"), c.spreads ? 1 : 0);
  EXPECT_EQ(board().at(4, 4).back, c.backAfter);
  EXPECT_EQ(state().objective.count, 0);  // the Rororo a web takes over counts for nothing
  EXPECT_EQ(state().levelScore, 300);     // and scores nothing
  if (!c.spreads) {
    EXPECT_EQ(scene().pieceAt(4, 4), old);
    // Nor on any later move.
    play(kFarMove);
    EXPECT_EQ(countOnBoard(PieceType::Web), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Cells, WebNeighbours,
                         ::testing::Values(BelowCase{"plain", {}, true, CellBack::None},
                                           BelowCase{"onMud", {"mud"}, true, CellBack::Mud},
                                           BelowCase{"snowed", {"snow1"}, false, CellBack::None},
                                           BelowCase{"buried", {"lock1"}, false, CellBack::Buried},
                                           BelowCase{"rock", {"rock1"}, false, CellBack::None},
                                           BelowCase{"weed", {"weed"}, false, CellBack::None},
                                           BelowCase{"can", {"can"}, false, CellBack::None}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(ObstacleTest, NoWebSpreadsAfterAMoveThatClearedAWeb) {
  auto level = webLevel({});
  level.map.push_back(mapCell(2, 7, {"web"}));
  openLevel(level);
  // (1,7) lies below the second web and (2,6) to its left.
  play({{1, 6}, {1, 7}, {2, 6}});
  EXPECT_EQ(countOnBoard(PieceType::Web), 1);
  EXPECT_EQ(soundCount("web_removed"), 1);
  EXPECT_EQ(logCount("Spider Web has been spread."), 0);
  EXPECT_EQ(scene().pieceAt(4, 4)->type, PieceType::Rororo);
  // The next move clears no web, so the web that is left spreads.
  play(kFarMove);
  EXPECT_NE(pieceAs<Web>(4, 4), nullptr);
  EXPECT_EQ(logCount("Spider Web has been spread."), 1);
}

TEST_F(ObstacleTest, AtMostOneWebSpreadsPerMove) {
  auto level = webLevel({});
  openLevel(level);
  play(kFarMove);
  ASSERT_EQ(countOnBoard(PieceType::Web), 2);
  // Both webs now have plain neighbours: (3,4), (4,3) and (4,5) next to the new one.
  play(kFarMove);
  EXPECT_EQ(countOnBoard(PieceType::Web), 3);
  EXPECT_EQ(logCount("Spider Web has been spread."), 2);
}

}  // namespace
}  // namespace hv::test
