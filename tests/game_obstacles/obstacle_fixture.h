#pragma once
// Game scenes with obstacles, opened in the headless runtime and driven by touches and the clock.
// Levels are written by each test: map objects by their level-file names, fixed Rororo kinds by
// rows of digits. The scene marks the cells a test names as a powerup's area would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game_scene_fixture.h"
#include "levels/map_object.h"
#include "pieces/drop_gem.h"
#include "pieces/key.h"
#include "pieces/plant.h"
#include "pieces/rock.h"
#include "pieces/watering_can.h"
#include "pieces/web.h"
#include "pieces/weed.h"

namespace hv::test {

class ObstacleScene : public WatchedGameScene {
 public:
  using WatchedGameScene::WatchedGameScene;
  // Cells covered by the drawn chain's powerups, highlighted whenever the chain changes.
  std::vector<CellPosition> marked;
  void previewChain() override {
    for (auto [r, c] : marked) setHighlight(board.at(r, c), true);
  }
  // Counts only, so that reaching an objective never ends a test's level.
  void refreshObjective() override { ++objectiveRefreshes; }
  int objectiveRefreshes = 0;
};

// A cell entry of the level map, its objects read from their names as the level files give them.
inline MapCell mapCell(int row, int column, std::vector<std::string> names) {
  MapCell cell{row, column, {}, std::nullopt};
  for (const auto& name : names) {
    auto reading = readMapObject(name);
    EXPECT_TRUE(reading.object) << name << ": " << reading.problem;
    if (reading.object) cell.objects.push_back(*reading.object);
  }
  return cell;
}

// Fixes Rororo kinds of one row from column 1: a digit is a kind, anything else leaves the cell.
inline void fixKinds(LevelDefinition& level, int row, const std::string& kinds) {
  for (int c = 1; c <= int(kinds.size()); ++c) {
    const char k = kinds[std::size_t(c - 1)];
    if (k >= '1' && k <= '5') level.tutorialTypes.push_back({row, c, k - '0', false});
  }
}

inline void fixGem(LevelDefinition& level, int row, int column) {
  level.tutorialTypes.push_back({row, column, 0, true});
}

// A level of 30 moves whose random Rororos are of `types`, with a high score objective.
inline LevelDefinition obstacleLevel(std::vector<int> types = {4, 5}) {
  auto level = plainLevel(5);
  level.Moves = 30;
  level.GameInfo.types = std::move(types);
  level.GameInfo.amount = 1'000'000;
  return level;
}

class ObstacleTest : public GameSceneTest {
 protected:
  ObstacleScene& openLevel(LevelDefinition level) {
    catalogue.levels.assign(std::size_t(level.number), plainLevel(1));
    for (int i = 0; i < level.number; ++i) catalogue.levels[std::size_t(i)].number = i + 1;
    catalogue.levels.back() = std::move(level);
    rt.scenes().registerScene("GameScene", [this](const SceneParams& params) -> std::shared_ptr<Scene> {
      return std::make_shared<ObstacleScene>(context, *catalogue.level(params.get<int>("Level", 0)));
    });
    EXPECT_TRUE(rt.scenes().gotoScene("GameScene", SceneParams().set("Level", catalogue.count())));
    rt.advance(100);
    untilPlaying();
    return obstacles();
  }
  ObstacleScene& obstacles() { return *static_cast<ObstacleScene*>(rt.scenes().current()); }

  // Where the piece of a cell shows on the screen: weed levels raise and scroll the board's layers.
  Point touchPoint(int row, int column) {
    const Point centre = at(row, column);
    return {centre.x + scene().layers.pieces->x, centre.y + scene().layers.pieces->y};
  }
  // Finger down on the first cell and over the others, not lifted.
  void drawChain(std::vector<CellPosition> cells) {
    const Point first = touchPoint(cells[0].row, cells[0].column);
    rt.touchDown(first.x, first.y);
    for (std::size_t i = 1; i < cells.size(); ++i) {
      const Point p = touchPoint(cells[i].row, cells[i].column);
      rt.touchMove(p.x, p.y);
    }
  }
  // Runs the clock until the next turn has started.
  void untilPlaying() {
    for (int i = 0; i < 1500 && state().sceneState != SceneState::Playing; ++i) rt.advanceFrames(1);
    ASSERT_EQ(state().sceneState, SceneState::Playing);
  }
  // Draws the chain over the cells (checking every piece joined), lifts, and waits for the next turn.
  void play(std::vector<CellPosition> cells) {
    drawChain(cells);
    ASSERT_EQ(chainCells(), cells);
    lift();
    untilPlaying();
  }
  template <class T>
  T* pieceAs(int row, int column) {
    return dynamic_cast<T*>(scene().pieceAt(row, column));
  }
  int countOnBoard(PieceType type) {
    int n = 0;
    board().forEachCell([&](BoardCell& cell) {
      if (cell.object && cell.object->type == type) ++n;
    });
    return n;
  }
  int logCount(const std::string& fragment) {
    int n = 0;
    for (const auto& line : logs.lines())
      if (line.find(fragment) != std::string::npos) ++n;
    return n;
  }
};

}  // namespace hv::test
