#pragma once
// Game scenes with the real booster bar, a player record and a score table in a temporary folder,
// opened in the headless runtime and driven by touches on the tabs and the board. Boards are fixed
// row by row; obstacles come from the level's map as the level files name them.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/booster_play.h"
#include "game/hud.h"
#include "game/idle_hint.h"
#include "game_obstacles/obstacle_fixture.h"
#include "game_powerups/powerups_fixture.h"
#include "ingame/booster_manager.h"
#include "pieces/rock.h"

namespace hv::test {

class BoosterSceneTest : public PowerupSceneTest {
 protected:
  // A level at which every booster is available, of 30 moves, whose random Rororos are kinds 4 and
  // 5, with its lowest rows fixed (row 1 first).
  static LevelDefinition boosterLevel(const std::vector<std::string>& rowsFromBottom, int number = 30) {
    auto level = fixedLevel(number, rowsFromBottom);
    level.Moves = 30;
    level.GameInfo.amount = 1'000'000;
    return level;
  }

  BoosterManager& bar() { return *scene().boosterBar; }
  BoosterTab& tab(const std::string& name) { return *bar().getBoosterByName(name); }
  // A tap on the tab's icon, as a finger would.
  void tapTab(const std::string& name) {
    const Point at = tab(name).touchPoint();
    rt.tap(at.x, at.y);
  }
  // Where the piece of a cell shows on the screen.
  Point onScreen(int row, int column) {
    const Point centre = at(row, column);
    return scene().layers.pieces->localToContent(centre);
  }
  void touchCell(int row, int column) {
    const Point p = onScreen(row, column);
    rt.touchDown(p.x, p.y);
  }
  void moveTo(int row, int column) {
    const Point p = onScreen(row, column);
    rt.touchMove(p.x, p.y);
  }
  void liftAt(int row, int column) {
    const Point p = onScreen(row, column);
    rt.touchUp(p.x, p.y);
  }
  // A touch on the bottom bar, below the tabs' icons.
  void tapBottomBar() {
    const float y = scene().display.centerY() + 414 + 20;
    rt.tap(20, y);
  }
  // Picks the booster from its tab, touches the cell and lifts there; then the board settles.
  void useOn(const std::string& name, int row, int column) {
    tapTab(name);
    ASSERT_EQ(state().sceneState, SceneState::Booster) << name;
    touchCell(row, column);
    liftAt(row, column);
    untilPlaying();
  }
  int savedStock(const std::string& name) {
    PlayerModule saved(files, clock);
    saved.init();
    for (const Booster& b : saved.boosters())
      if (b.name == name) return b.count;
    return -1;
  }
  std::set<std::pair<int, int>> selectedCells() {
    std::set<std::pair<int, int>> cells;
    board().forEachInWindow([&](BoardCell& cell) {
      if (cell.isSelected) cells.insert({cell.row, cell.column});
    });
    return cells;
  }
  PieceType typeAt(int row, int column) {
    auto* piece = scene().pieceAt(row, column);
    return piece ? piece->type : PieceType::Gem;
  }
};

}  // namespace hv::test
