/*
 * Opens a level with a mixed set of map objects and checks what each becomes on the board: the
 * piece's class, its health or id, the cell's back and front, and its position. The same level
 * then shows which pieces begin a chain when touched and which image a can carries. openLevel has
 * to come first in each test, because it builds the scene and waits until play has started.
 */
#include "obstacle_fixture.h"

namespace hv::test {
namespace {

class MapPieces : public ObstacleTest {
 protected:
  LevelDefinition everyObject() {
    auto level = obstacleLevel();
    level.map = {mapCell(5, 1, {"rock1"}),  mapCell(5, 2, {"rock3"}), mapCell(5, 3, {"web"}),
                 mapCell(5, 4, {"weed"}),   mapCell(5, 5, {"key2"}),  mapCell(5, 6, {"can"}),
                 mapCell(5, 7, {"plant3"}), mapCell(6, 1, {"lock4"}), mapCell(6, 2, {"mud", "snow3"}),
                 mapCell(6, 3, {"mud"})};
    return level;
  }
};

TEST_F(MapPieces, EveryMapObjectBecomesItsPieceInItsCell) {
  openLevel(everyObject());
  ASSERT_NE(pieceAs<Rock>(5, 1), nullptr);
  // A rock's digit runs against its health: rock1 starts with 3, rock3 with 1.
  EXPECT_EQ(pieceAs<Rock>(5, 1)->health, 3);
  ASSERT_NE(pieceAs<Rock>(5, 2), nullptr);
  EXPECT_EQ(pieceAs<Rock>(5, 2)->health, 1);
  EXPECT_NE(pieceAs<Web>(5, 3), nullptr);
  EXPECT_NE(pieceAs<Weed>(5, 4), nullptr);
  ASSERT_NE(pieceAs<Key>(5, 5), nullptr);
  EXPECT_EQ(pieceAs<Key>(5, 5)->kind(), 2);
  EXPECT_NE(pieceAs<WateringCan>(5, 6), nullptr);
  ASSERT_NE(pieceAs<Plant>(5, 7), nullptr);
  // A plant's health runs the other way, one below its digit: plant3 starts at 2.
  EXPECT_EQ(pieceAs<Plant>(5, 7)->health, 2);

  // The single name lock4 sets three things: a caged piece whose id is the digit, the cell's
  // Buried back and a front view over it.
  BoardPiece* buried = scene().pieceAt(6, 1);
  ASSERT_NE(buried, nullptr);
  EXPECT_EQ(buried->type, PieceType::Caged);
  EXPECT_EQ(buried->id, PieceId{4});
  EXPECT_EQ(board().at(6, 1).back, CellBack::Buried);
  EXPECT_NE(scene().cellView(6, 1).front, nullptr);

  // Two names share this cell without displacing each other: mud goes to the cell's back, while
  // snow3 gives the piece in it, of kind 3 and with a snow cover.
  BoardPiece* snowed = scene().pieceAt(6, 2);
  ASSERT_NE(snowed, nullptr);
  EXPECT_TRUE(snowed->hasSnowCover());
  EXPECT_EQ(snowed->id, PieceId{3});
  EXPECT_EQ(board().at(6, 2).back, CellBack::Mud);
  EXPECT_EQ(board().at(6, 3).back, CellBack::Mud);
  ASSERT_NE(scene().pieceAt(6, 3), nullptr);  // mud lies under an ordinary Rororo
  EXPECT_TRUE(scene().pieceAt(6, 3)->isRororo());
  for (auto [r, c] : std::vector<CellPosition>{{5, 1}, {5, 3}, {5, 5}, {5, 7}, {6, 1}}) {
    auto* piece = scene().pieceAt(r, c);
    EXPECT_EQ((Point{piece->x, piece->y}), at(r, c)) << r << "," << c;
  }
}

TEST_F(MapPieces, KeysCansPlantsAndBuriedRororosStartChainsObstaclesDoNot) {
  openLevel(everyObject());
  struct Case {
    CellPosition cell;
    bool startsChain;
  };
  for (const Case& c : std::vector<Case>{{{5, 1}, false},
                                         {{5, 3}, false},
                                         {{5, 4}, false},
                                         {{5, 5}, true},
                                         {{5, 6}, true},
                                         {{5, 7}, true},
                                         {{6, 1}, true}}) {
    const Point p = touchPoint(c.cell.row, c.cell.column);
    rt.touchDown(p.x, p.y);
    EXPECT_EQ(state().chain.size(), c.startsChain ? 1u : 0u) << c.cell.row << "," << c.cell.column;
    // Lifting a one-piece chain cancels it without a move.
    lift();
    // All cases run in one scene, so each must leave an empty chain and an unspent move for the
    // next; 30 is what obstacleLevel grants.
    rt.advanceFrames(2);
    EXPECT_EQ(state().movesLeft, 30);
  }
}

TEST_F(MapPieces, AWateringCanShowsTheWateringCanFrame) {
  openLevel(everyObject());
  auto* can = pieceAs<WateringCan>(5, 6);
  ASSERT_NE(can, nullptr);
  ASSERT_EQ(can->sprite->numChildren(), 1);
  // The cast is unchecked and relies on the sprite's child being an Image; the assertion before it
  // ensures that there is a child 0 to read.
  EXPECT_EQ(static_cast<Image*>(can->sprite->child(0))->source().name, "can");
}

}  // namespace
}  // namespace hv::test
