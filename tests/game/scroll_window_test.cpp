#include "game_scene_fixture.h"

namespace hv::test {
namespace {

class TallBoard : public GameSceneTest {
 protected:
  LevelDefinition weedLevel(int rows = 11) {
    auto level = plainLevel();
    level.GameInfo.type = ObjectiveType::Weed;
    level.GameInfo.amount = 10;
    level.levelSize = rows;
    level.topRow = rows;
    fixRow(level, 3, "1111111");
    return level;
  }
  DisplayObject* frontmostAt(Point p) {
    auto hits = rt.touches().objectsAt(p.x, p.y);
    return hits.empty() ? nullptr : hits.front().get();
  }
};

TEST_F(TallBoard, AnElevenRowBoardStartsWithRowsThreeToElevenAfterATwoSecondPan) {
  open(weedLevel(), 1100);
  plantWeed(6, 4);  // a weed above the bottom row keeps the view where it is
  EXPECT_EQ(board().windowBottomRow, 3);
  EXPECT_TRUE(boardIsFull());  // filled at once, without animation
  ASSERT_NE(rt.find("touchBlocker"), nullptr);
  EXPECT_EQ(frontmostAt({320, 568}), rt.find("touchBlocker"));
  rt.advance(2000);  // the pan starts 200 ms after the banner and lasts 2000 ms
  EXPECT_EQ(state().sceneState, SceneState::Waiting);
  rt.advance(150);
  EXPECT_EQ(rt.find("touchBlocker"), nullptr);
  EXPECT_FLOAT_EQ(rt.find("cellLayer")->y, -15 + 2 * 92);
  rt.advance(300);  // play starts with the first settle
  EXPECT_EQ(state().sceneState, SceneState::Playing);
  EXPECT_EQ(board().windowBottomRow, 3);
  // Row 11 now shows where row 9 did.
  EXPECT_FLOAT_EQ(HeadlessRuntime::positionOf(*scene().pieceAt(11, 1)).y, at(9, 1).y - 15 + 2 * 92 - 184);
}

TEST_F(TallBoard, TheKeyboardsCursorKeepsToTheRowsInViewAndSitsOnTheirPieces) {
  open(weedLevel(), 1100);
  plantWeed(6, 4);
  rt.advance(2500);
  ASSERT_EQ(state().sceneState, SceneState::Playing);
  ASSERT_EQ(board().windowBottomRow, 3);
  rt.sendRequest(AppRequest::Left);
  EXPECT_EQ(scene().keys->cursor(), (CellPosition{7, 4}));  // the middle of rows 3 to 11
  for (int i = 0; i < 12; ++i) rt.sendRequest(AppRequest::Down);
  EXPECT_EQ(scene().keys->cursor(), (CellPosition{3, 4}));  // rows 1 and 2 lie out of view
  for (int i = 0; i < 12; ++i) rt.sendRequest(AppRequest::Up);
  EXPECT_EQ(scene().keys->cursor(), (CellPosition{11, 4}));
  rt.advanceFrames(1);
  // Drawn where the piece of its cell shows, whatever the view's offset.
  EXPECT_EQ(HeadlessRuntime::positionOf(*scene().keys->cursorMark()),
            HeadlessRuntime::positionOf(*scene().pieceAt(11, 4)));
}

TEST_F(TallBoard, ATouchAtThePansStartFastForwardsIt) {
  open(weedLevel(), 1050);
  plantWeed(6, 4);
  rt.touchDown(320, 600);
  rt.touchUp(320, 600);
  rt.advance(450);
  EXPECT_NE(rt.find("touchBlocker"), nullptr);
  EXPECT_LT(rt.find("cellLayer")->y, -15 + 2 * 92);
  rt.advance(100);  // a quarter of the 2000 ms after the touch
  EXPECT_EQ(rt.find("touchBlocker"), nullptr);
  EXPECT_FLOAT_EQ(rt.find("cellLayer")->y, -15 + 2 * 92);
}

TEST_F(TallBoard, WithNoWeedLeftAboveTheBottomRowTheViewMovesDownAndTheTopRowsEmpty) {
  open(weedLevel(), 1100);
  plantWeed(4, 4);
  rt.advance(3000);
  ASSERT_EQ(state().sceneState, SceneState::Playing);
  ASSERT_EQ(board().windowBottomRow, 3);
  // The chain below the weed breaks it; the pieces are touched where they show on screen now.
  std::vector<Point> chain;
  for (int c = 3; c <= 5; ++c) chain.push_back(HeadlessRuntime::positionOf(*scene().pieceAt(3, c)));
  rt.drag(chain);
  for (int i = 0; i < 300 && board().windowTopRow == 11; ++i) rt.advanceFrames(1);
  EXPECT_EQ(state().levelScore, 300 + 500);
  EXPECT_EQ(board().windowTopRow, 9);
  EXPECT_EQ(board().windowBottomRow, 1);
  EXPECT_EQ(board().spawnRow, 9);
  ASSERT_NE(rt.find("touchBlocker"), nullptr);  // the view is moving: touches are taken
  rt.advance(2500);
  EXPECT_EQ(rt.find("touchBlocker"), nullptr);
  for (int c = 1; c <= kColumns; ++c) {
    EXPECT_EQ(scene().pieceAt(10, c), nullptr);
    EXPECT_EQ(scene().pieceAt(11, c), nullptr);
  }
  EXPECT_EQ(state().sceneState, SceneState::Playing);
  EXPECT_TRUE(boardIsFull());
}

}  // namespace
}  // namespace hv::test
