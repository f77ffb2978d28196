#pragma once
// The game scene of tests/game with a player record and a score table in a temporary folder, and
// plain drop gems, so that a level can be won and finished. Boards are fixed row by row.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "board/scoring.h"
#include "game/finale.h"
#include "game/game_scene_fixture.h"
#include "game/powerups.h"
#include "pieces/rororo.h"
#include "platform/device_clock.h"
#include "platform/files.h"
#include "player/player_module.h"
#include "support/temp_dir.h"

namespace hv::test {

class PowerupScene : public WatchedGameScene {
 public:
  using WatchedGameScene::WatchedGameScene;
  std::shared_ptr<BoardPiece> newDropGem() override {
    return BoardPiece::create(
        {.type = PieceType::Gem, .id = std::string("gem"), .score = 1000, .isMoveable = true});
  }
};

class PowerupSceneTest : public GameSceneTest {
 protected:
  TempDir folder{"powerups"};
  Files files{{.resourceDir = {}, .documentsDir = folder.path(), .temporaryDir = folder.path() / "tmp"}};
  ManualDeviceClock clock{1'700'000'000};
  PlayerModule player{files, clock};

  PowerupSceneTest() {
    context.player = &player;
    context.files = &files;
  }
  void TearDown() override { rt.scenes().clear(); }

  // Opens the level as the game does and runs until the first turn starts.
  PowerupScene& openLevel(LevelDefinition level) {
    catalogue.levels.assign(std::size_t(level.number), plainLevel(1));
    for (int i = 0; i < level.number; ++i) catalogue.levels[std::size_t(i)].number = i + 1;
    catalogue.levels.back() = std::move(level);
    rt.scenes().registerScene("GameScene", [this](const SceneParams& params) -> std::shared_ptr<Scene> {
      return std::make_shared<PowerupScene>(context, *catalogue.level(params.get<int>("Level", 0)));
    });
    EXPECT_TRUE(rt.scenes().gotoScene("GameScene", SceneParams().set("Level", catalogue.count())));
    rt.advance(100);  // the scene manager builds the scene on the next frame
    untilPlaying();
    return powerupScene();
  }
  PowerupScene& powerupScene() { return *static_cast<PowerupScene*>(rt.scenes().current()); }

  // Runs frames until the player may draw again or the level has ended.
  void untilPlaying(int frameLimit = 4000) {
    for (int i = 0; i < frameLimit; ++i) {
      if (state().levelEnd != LevelEnd::None) return;
      if (state().sceneState == SceneState::Playing && state().chain.empty()) return;
      rt.advanceFrames(1);
    }
    FAIL() << "the turn did not start; state " << sceneStateName(state().sceneState);
  }
  void release() {
    lift();
    untilPlaying();
  }

  Rororo* rororoAt(int row, int column) { return dynamic_cast<Rororo*>(scene().pieceAt(row, column)); }
  void giveSpecial(int row, int column, int type) {
    Rororo* rororo = rororoAt(row, column);
    ASSERT_NE(rororo, nullptr) << "no Rororo at " << row << "," << column;
    rororo->addSpecial(type);
  }
  // The specials on the board, by type.
  std::multiset<int> specialTypes() {
    std::multiset<int> types;
    board().forEachInWindow([&](BoardCell& cell) {
      if (cell.object && cell.object->hasSpecial()) types.insert(cell.object->specialType());
    });
    return types;
  }
  std::set<std::pair<int, int>> highlightedCells() {
    std::set<std::pair<int, int>> cells;
    board().forEachInWindow([&](BoardCell& cell) {
      if (cell.isHighlighted) cells.insert({cell.row, cell.column});
    });
    return cells;
  }
  // What the drawn chain and its marks will score, read from the cells' multipliers.
  int expectedPoints() {
    int points = 0;
    std::set<const BoardPiece*> inChain(state().chain.begin(), state().chain.end());
    for (std::size_t i = 0; i < state().chain.size(); ++i) {
      const BoardPiece* piece = state().chain[i];
      points += chainPiecePoints(int(i) + 1, board().at(piece->row, piece->column).multiplier);
    }
    board().forEachInWindow([&](BoardCell& cell) {
      if (cell.isHighlighted && cell.object && !inChain.count(boardPiece(cell.object.get())))
        points += highlightedPiecePoints(cell.multiplier, false);
    });
    return points;
  }
  // Weak handles of the pieces in the given cells.
  std::vector<std::weak_ptr<BoardPiece>> piecesIn(const std::set<std::pair<int, int>>& cells) {
    std::vector<std::weak_ptr<BoardPiece>> pieces;
    for (auto [r, c] : cells) pieces.push_back(boardPiece(board().at(r, c).object));
    return pieces;
  }
  static int alive(const std::vector<std::weak_ptr<BoardPiece>>& pieces) {
    int n = 0;
    for (const auto& p : pieces) n += !p.expired();
    return n;
  }
};

// A level whose random Rororos are of kinds 4 and 5, with its lowest rows fixed (row 1 first).
inline LevelDefinition fixedLevel(int number, const std::vector<std::string>& rowsFromBottom) {
  auto level = plainLevel(number);
  for (std::size_t i = 0; i < rowsFromBottom.size(); ++i) fixRow(level, int(i) + 1, rowsFromBottom[i]);
  level.GameInfo.types = {4, 5};
  return level;
}

}  // namespace hv::test
