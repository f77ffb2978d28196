/*
 * Lifts finished chains in an open level and follows the result over time: pops and splats,
 * floating scores, falling pieces and mud. The model and the view run at different speeds. Cells
 * empty at the lift, while splats, sounds and scores follow at 80 ms a piece, so each test
 * advances the clock to a moment between the steps it checks.
 */
#include "game_scene_fixture.h"

namespace hv::test {
namespace {

class Resolution : public GameSceneTest {
 protected:
  // Row 2 holds no piece of kind 1, so a chain in row 1 has no match directly above it.
  LevelDefinition rowsOfOnes() {
    auto level = plainLevel();
    fixRow(level, 1, "1111111");
    fixRow(level, 2, "2323232");
    level.GameInfo.types = {4, 5};
    return level;
  }
  std::vector<CellPosition> row1() {
    std::vector<CellPosition> cells;
    for (int c = 1; c <= 7; ++c) cells.push_back({1, c});
    return cells;
  }
};

TEST_F(Resolution, ASevenChainPopsPieceByPiece80MsApartAndScores1200) {
  open(rowsOfOnes());
  drawChain(row1());
  sounds.clear();
  lift();
  EXPECT_EQ(soundCount("match2"), 1);
  for (int c = 1; c <= 7; ++c) EXPECT_EQ(scene().pieceAt(1, c), nullptr);  // out of their cells at once
  EXPECT_EQ(countTagged("splat"), 1);
  // The second splat is due at 80: at 60 there is still one, at 100 there are two. By 500 the
  // seventh, due at 480, has appeared too.
  rt.advance(60);
  EXPECT_EQ(countTagged("splat"), 1);
  rt.advance(40);
  EXPECT_EQ(countTagged("splat"), 2);
  rt.advance(400);
  EXPECT_EQ(countTagged("splat"), 7);
  EXPECT_EQ(state().levelScore, 1200);
  EXPECT_EQ(soundCount("pop"), 7);
  for (const auto& [id, volume] : sounds) {
    if (id == "pop") {
      EXPECT_TRUE(volume > 0.05f && volume < 0.35f) << volume;
    }
  }
}

TEST_F(Resolution, FloatingScoresAreBuiltFromDigitFramesAndGoAway) {
  open(rowsOfOnes());
  drawChain({{1, 1}, {1, 2}, {1, 3}, {1, 4}});
  lift();
  // The fourth piece goes at 240, so all four scores are up and none has gone yet. The last is
  // worth 150, hence the digits 1, 5 and 0.
  rt.advance(300);
  auto pops = rt.findAll("score_pop");
  ASSERT_EQ(pops.size(), 4u);
  auto* last = static_cast<Group*>(pops.back());
  ASSERT_EQ(last->numChildren(), 3);
  EXPECT_EQ(static_cast<Image*>(last->child(0))->source().name, "score_1");
  EXPECT_EQ(static_cast<Image*>(last->child(1))->source().name, "score_5");
  EXPECT_EQ(static_cast<Image*>(last->child(2))->source().name, "score_0");
  // Each digit overlaps the one before by 2 units, and the number is centred.
  EXPECT_FLOAT_EQ(last->child(1)->x - last->child(0)->x, 64 - 2);
  EXPECT_FLOAT_EQ(last->child(0)->x + last->child(2)->x, 0);
  rt.advance(1000);
  EXPECT_EQ(countTagged("score_pop"), 0);
}

TEST_F(Resolution, PiecesFallIntoTheHolesAndNewOnesDropInFromTheSpawnRow) {
  open(rowsOfOnes());
  // Kept to show that this same piece, not a new one, ends up in (1,1).
  BoardPiece* above = scene().pieceAt(2, 1);
  drawChain({{1, 1}, {1, 2}, {1, 3}});
  lift();
  EXPECT_EQ(scene().pieceAt(1, 1), nullptr);
  rt.advance(240 + 240);                    // the last removal ends at 240; the board settles 240 ms later
  EXPECT_EQ(scene().pieceAt(1, 1), above);  // the model moves at once; the piece is on its way
  rt.advance(2000);
  EXPECT_TRUE(boardIsFull());
  EXPECT_EQ((Point{above->x, above->y}), at(1, 1));
  // Each of the three columns lost one piece, so its top cell is filled by a new one that must
  // have come to rest there.
  for (int c = 1; c <= 3; ++c) {
    auto* top = scene().pieceAt(9, c);
    EXPECT_EQ((Point{top->x, top->y}), at(9, c));
  }
  EXPECT_EQ(state().sceneState, SceneState::Playing);
}

TEST_F(Resolution, ClearingAMudCellTakesTheMudAway) {
  auto level = rowsOfOnes();
  // Puts mud under (1,2), the second piece of the chain, which goes at 80. Both the model's cell
  // and its image must lose it.
  level.map.push_back({1, 2, {mapObject("mud", MapObjectKind::Mud)}, std::nullopt});
  open(level);
  ASSERT_EQ(board().at(1, 2).back, CellBack::Mud);
  drawChain({{1, 1}, {1, 2}, {1, 3}});
  lift();
  rt.advance(300);
  EXPECT_EQ(board().at(1, 2).back, CellBack::None);
  EXPECT_EQ(scene().cellView(1, 2).backImage, nullptr);
  EXPECT_EQ(countTagged("mudSplash"), 1);
}

}  // namespace
}  // namespace hv::test
