/*
 * Opens levels in the headless runtime and checks the boards they give, from the first fill to
 * what is still running once the scene is gone. A test finishes its LevelDefinition first; open()
 * then stores it as the catalogue's last entry, enters the scene and runs the clock. The last test
 * builds the scene itself. board(), state() and scene() look up the current scene at each call, so
 * they follow a later gotoScene, while a reference kept from before it does not.
 */
#include "game_scene_fixture.h"

#include <stdexcept>

#include "ui/sprite_sheets.h"

namespace hv::test {
namespace {

TEST_F(GameSceneTest, ANineRowBoardIsWholeInPlayAndFillsColumnByColumnBeforePlayStarts) {
  auto& s = open(plainLevel(), 900);
  EXPECT_EQ(board().windowBottomRow, 1);
  EXPECT_EQ(board().windowTopRow, 9);
  EXPECT_EQ(board().spawnRow, 9);
  EXPECT_EQ(state().sceneState, SceneState::Waiting);
  EXPECT_EQ(scene().pieceAt(1, 1), nullptr);  // the fill starts when the banner has arrived
  rt.advance(kSettled);
  EXPECT_EQ(state().sceneState, SceneState::Playing);
  EXPECT_FALSE(state().introMode);
  EXPECT_TRUE(boardIsFull());
  for (int c = 1; c <= kColumns; ++c) {
    auto* p = scene().pieceAt(1, c);
    EXPECT_EQ((Point{p->x, p->y}), s.cellCentre(1, c));
    EXPECT_TRUE(p->isSelectable);
  }
  EXPECT_GT(soundCount("fall"), 0);
}

TEST_F(GameSceneTest, TilesAlternateAndOutOfPlayCellsShowTheirBorderTile) {
  auto level = plainLevel(110);
  level.map.push_back({9, 1, {mapObject("bounds_bottom", MapObjectKind::Bounds)}, std::nullopt});
  open(level);
  EXPECT_EQ(rt.display().sheetsInUse(), levelSheets()) << "the scene holds the level's sheets";
  EXPECT_EQ(scene().cellView(1, 1).background->source().name, "tile_2");
  EXPECT_EQ(scene().cellView(1, 2).background->source().name, "tile_1");
  const BoardCell& wall = board().at(9, 1);
  EXPECT_FALSE(wall.isEnabled);
  EXPECT_EQ(scene().cellView(9, 1).background->source().name, "bounds_bottom-volcano");
  EXPECT_EQ(wall.object, nullptr);
  EXPECT_FLOAT_EQ(scene().cellView(9, 1).background->xScale, 0.51f);
}

TEST_F(GameSceneTest, TheSameSeedGivesTheSameBoard) {
  // An empty cell reads as kind 0, so a hole in one board and not in the other counts as a
  // difference too.
  auto kinds = [&] {
    std::vector<int> out;
    for (int r = 1; r <= 9; ++r)
      for (int c = 1; c <= kColumns; ++c) out.push_back(kindAt(r, c));
    return out;
  };
  open(plainLevel());
  const auto first = kinds();
  random.seed(999);  // whatever the generator did before, the level reseeds it
  rt.scenes().gotoScene("GameScene", SceneParams().set("Level", 5));
  rt.advance(kSettled);
  EXPECT_EQ(kinds(), first);
  auto other = plainLevel();
  other.seed = 43;
  // The scene's factory looks the level up in the catalogue on each visit, so replacing the entry
  // is enough and nothing is registered again.
  catalogue.levels.back() = other;
  rt.scenes().gotoScene("GameScene", SceneParams().set("Level", 5));
  rt.advance(kSettled);
  // A board drawn from one fixed seed would pass the comparison above as well; a second seed shows
  // that the level's own value is used.
  EXPECT_NE(kinds(), first);
}

// Everything the first board draws comes from the level's seed, whatever the generator did before:
// the fill, snowed Rororos whose map entry names no kind, and a weed level's board, which is filled
// before the banner.
struct SeedCase {
  const char* label;
  bool weedLevel;
};

// GoogleTest finds this by argument-dependent lookup and prints the label for the parameter;
// without it a failure shows the struct's raw bytes.
void PrintTo(const SeedCase& c, std::ostream* os) {
  *os << c.label;
}

class SeededBoard : public GameSceneTest, public ::testing::WithParamInterface<SeedCase> {
 protected:
  LevelDefinition seededLevel() {
    auto level = plainLevel();
    if (GetParam().weedLevel) {
      level.GameInfo.type = ObjectiveType::Weed;
      level.GameInfo.amount = 99;
      level.levelSize = level.topRow = 12;
    }
    // No digit is passed, so the kind under the snow is left to the generator, unlike snow3
    // further down, whose digit makes it kind 3.
    for (int c = 1; c <= kColumns; ++c)
      level.map.push_back({5, c, {mapObject("snow", MapObjectKind::Snow)}, {}});
    return level;
  }
  // Every cell of the board: its kind, and whether it is snowed.
  std::vector<std::pair<int, bool>> firstBoard() {
    // Goes up to levelSize() and not just to row 9, so the weed case compares all 12 rows, those
    // outside the window included.
    std::vector<std::pair<int, bool>> cells;
    for (int r = 1; r <= board().levelSize(); ++r)
      for (int c = 1; c <= kColumns; ++c) {
        const Piece* p = board().pieceAt(r, c);
        cells.emplace_back(p ? idKind(p->id) : 0, p && p->hasSnowCover());
      }
    return cells;
  }
};

TEST_P(SeededBoard, TheSameSeedGivesTheSameFirstBoard) {
  random.seed(1);
  open(seededLevel());
  const auto first = firstBoard();
  ASSERT_EQ(int(first.size()), board().levelSize() * kColumns);
  for (int c = 1; c <= kColumns; ++c) ASSERT_TRUE(board().pieceAt(5, c)->hasSnowCover());
  // Each pass leaves the generator in another state, by its seed and five draws, so a piece drawn
  // before the level reseeds it could differ from the first board.
  for (std::uint64_t before : {999u, 123456u}) {
    random.seed(before);
    for (int i = 0; i < 5; ++i) random.random(1, 100);
    rt.scenes().gotoScene("GameScene", SceneParams().set("Level", 5));
    rt.advance(kSettled);
    EXPECT_EQ(firstBoard(), first) << "generator seeded with " << before << " before the level";
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, SeededBoard,
                         ::testing::Values(SeedCase{"a level with snowed Rororos of no given kind", false},
                                           SeedCase{"a weed level, filled before the banner", true}));

TEST_F(GameSceneTest, RandomRororosComeOnlyFromTheLevelsKinds) {
  auto level = plainLevel();
  level.GameInfo.types = {2, 4};
  open(level);
  for (int r = 1; r <= 9; ++r)
    for (int c = 1; c <= kColumns; ++c) EXPECT_TRUE(kindAt(r, c) == 2 || kindAt(r, c) == 4);
}

TEST_F(GameSceneTest, MudUnderASnowedRororoAndABuriedRororo) {
  auto level = plainLevel();
  // One map entry can fill two layers of a cell: the mud becomes its back and the snowed piece its
  // object.
  level.map.push_back(
      {1, 1, {mapObject("mud", MapObjectKind::Mud), mapObject("snow3", MapObjectKind::Snow, 3)}, {}});
  level.map.push_back({1, 2, {mapObject("lock4", MapObjectKind::Lock, 4)}, {}});
  open(level);
  const BoardCell& mud = board().at(1, 1);
  EXPECT_EQ(mud.back, CellBack::Mud);
  EXPECT_FALSE(mud.isFillable);
  ASSERT_NE(mud.object, nullptr);
  EXPECT_TRUE(mud.object->hasSnowCover());
  EXPECT_EQ(idKind(mud.object->id), 3);
  EXPECT_FALSE(mud.object->isMoveable);
  const BoardCell& lock = board().at(1, 2);
  EXPECT_EQ(lock.back, CellBack::Buried);
  ASSERT_NE(lock.object, nullptr);
  EXPECT_EQ(lock.object->type, PieceType::Caged);
  EXPECT_FALSE(lock.object->isMoveable);
  ASSERT_NE(scene().cellView(1, 2).front, nullptr);
  EXPECT_GT(scene().cellView(1, 2).front->index(),
            scene().pieceAt(1, 2)->index());  // the dirt stays in front
}

TEST_F(GameSceneTest, ATopRowBelowTheTopSpawnsThereAndLeavesTheRowsAboveEmpty) {
  auto level = plainLevel();
  level.topRow = 7;
  for (int r : {8, 9})
    for (int c = 1; c <= kColumns; ++c) level.map.push_back({r, c, {}, false});
  // Columns 1 to 3 hold the chain of kind 1. Random pieces can only be 4 or 5, so no further 1
  // comes in beside it.
  fixRow(level, 1, "1112345");
  level.GameInfo.types = {4, 5};
  open(level);
  EXPECT_EQ(board().spawnRow, 7);
  rt.drag(path({{1, 1}, {1, 2}, {1, 3}}));
  rt.advance(3000);
  EXPECT_EQ(state().levelScore, 300);
  EXPECT_EQ(state().sceneState, SceneState::Playing);
  // Clearing three cells of row 1 drops columns 1 to 3 by a row, so row 7 had to be refilled
  // there; a spawn too high would show in rows 8 or 9.
  for (int c = 1; c <= kColumns; ++c) {
    EXPECT_NE(scene().pieceAt(7, c), nullptr);
    EXPECT_EQ(scene().pieceAt(8, c), nullptr);
    EXPECT_EQ(scene().pieceAt(9, c), nullptr);
  }
}

TEST_F(GameSceneTest, TeardownLeavesNoTimerTweenOrListenerRunning) {
  auto level = plainLevel();
  fixRow(level, 1, "1112345");
  open(level);
  drawChain({{1, 1}, {1, 2}, {1, 3}});
  lift();
  rt.advance(150);  // removals, splats and falls are under way; the hint timer was armed before
  // Without this the zero counts below could hold just because nothing had been running.
  EXPECT_GT(rt.tweens().activeCount(), 0);
  rt.scenes().gotoScene("Empty");
  // The scene manager makes the change after a delay, so the clock must run before the counts mean
  // anything.
  rt.advance(100);
  EXPECT_EQ(rt.timers().activeCount(), 0);
  EXPECT_EQ(rt.tweens().activeCount(), 0);
  EXPECT_EQ(rt.frameListenerCount(), 0);
  EXPECT_EQ(rt.touches().runtimeListenerCount(), 0);
  EXPECT_EQ(rt.systemListenerCount(), 0);
  EXPECT_EQ(rt.find("board"), nullptr);
}

TEST_F(GameSceneTest, TeardownDuringTheIntroFillStopsEverything) {
  open(plainLevel(), 1500);
  rt.scenes().gotoScene("Empty");
  rt.advance(100);
  EXPECT_EQ(rt.timers().activeCount(), 0);
  EXPECT_EQ(rt.tweens().activeCount(), 0);
}

TEST_F(GameSceneTest, AConstructorThatThrowsHalfwayLeavesNothingRunning) {
  auto level = plainLevel();
  catalogue.levels.assign(5, level);
  // The music is asked for after the HUD, the banner and the fill have started their timers.
  context.setMusicTrack = [](std::string_view) { throw std::runtime_error("no music today"); };
  // Built directly, so the exception reaches this line. C++ destroys the bases and members
  // finished before a throw but does not run the destructor of the class whose constructor threw,
  // so timers released only there would stay behind.
  EXPECT_THROW(WatchedGameScene(context, catalogue.levels.back()), std::runtime_error);
  EXPECT_EQ(rt.timers().activeCount(), 0);
  EXPECT_EQ(rt.tweens().activeCount(), 0);
  EXPECT_EQ(rt.frameListenerCount(), 0);
  EXPECT_EQ(rt.systemListenerCount(), 0);
  EXPECT_EQ(rt.touches().runtimeListenerCount(), 0);
  rt.sendSystemEvent(SystemEvent::Suspend);
  rt.advance(kSettled);  // nothing calls into the scene that is gone
}

}  // namespace
}  // namespace hv::test
