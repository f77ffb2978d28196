#pragma once
// A game scene in the headless runtime, opened through the scene manager as the game opens it,
// with a recorded sound player. Levels are written by each test; the board can be fixed cell by
// cell through tutorialTypes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "board/board_model.h"
#include "board_fixture.h"
#include "game/game_scene.h"
#include "game/keyboard_play.h"
#include "game/register_game_scene.h"
#include "platform/headless_runtime.h"
#include "platform/log.h"

namespace hv::test {

// Watches the calls into the parts still to come.
class WatchedGameScene : public GameScene {
 public:
  using GameScene::GameScene;
  void failLevel() override { ++failed; }
  void outOfMoves() override { ++outOfMovesCalls; }
  int failed = 0;
  int outOfMovesCalls = 0;
};

inline LevelDefinition plainLevel(int number = 5) {
  LevelDefinition level;
  level.number = number;
  level.Objective = "Score 10,000 points in 20 Moves!";
  level.Stars = {1000, 5000, 10000};
  level.Moves = 20;
  level.GameInfo.type = ObjectiveType::Score;
  level.GameInfo.amount = 10000;
  level.seed = 42;
  return level;
}

// Fixes the kinds of one row, left to right.
inline void fixRow(LevelDefinition& level, int row, const std::string& kinds) {
  for (int c = 1; c <= int(kinds.size()); ++c)
    level.tutorialTypes.push_back({row, c, kinds[std::size_t(c - 1)] - '0', false});
}

inline MapObject mapObject(std::string name, MapObjectKind kind, std::optional<int> digit = std::nullopt) {
  return MapObject{std::move(name), kind, digit};
}

// The ways a player makes a chain: dragging a finger, tapping piece by piece (tap-to-chain on),
// or the keyboard's cursor with space and Enter.
enum class Way { Drag, Tap, Keys };
inline const char* wayName(Way way) {
  return way == Way::Drag ? "drag" : way == Way::Tap ? "tap" : "keys";
}
inline constexpr Way kWays[] = {Way::Drag, Way::Tap, Way::Keys};

class GameSceneTest : public ::testing::Test {
 protected:
  static constexpr double kSettled = 6000;  // the banner, the fill and the first settle are over

  HeadlessRuntime rt;
  log::Capture logs;
  LevelCatalogue catalogue;
  Random random{1};
  std::vector<std::pair<std::string, float>> sounds;
  bool hintsOn = true;
  bool taps = false;  // the tap-to-chain switch
  int lifeCalls = 0;
  GameContext context{
      .runtime = rt,
      .catalogue = catalogue,
      .random = random,
      .playSound = [this](std::string_view id, float v) { sounds.emplace_back(std::string(id), v); },
      .hintsOn = [this] { return hintsOn; },
      .tapToChain = [this] { return taps; },
      .nowSeconds = [] { return std::int64_t(1'700'000'000); },
      .isUsingLife = [this](bool) { ++lifeCalls; },
      .makeEmitter = {}};

  // Opens the level and lets the intro run for `ms`.
  WatchedGameScene& open(LevelDefinition level, double ms = kSettled) {
    catalogue.levels.assign(std::size_t(level.number), plainLevel(1));
    for (int i = 0; i < level.number; ++i) catalogue.levels[std::size_t(i)].number = i + 1;
    catalogue.levels.back() = std::move(level);
    rt.scenes().registerScene("GameScene", [this](const SceneParams& params) -> std::shared_ptr<Scene> {
      return std::make_shared<WatchedGameScene>(context, *catalogue.level(params.get<int>("Level", 0)));
    });
    rt.scenes().registerScene("Empty", [](const SceneParams&) { return std::make_shared<Scene>(); });
    EXPECT_TRUE(rt.scenes().gotoScene("GameScene", SceneParams().set("Level", catalogue.count())));
    // At least until the scene manager has shown the new scene, so that scene() is there.
    rt.advance(std::max(ms, SceneManager::kChangeDelayMs + 1));
    return scene();
  }
  // Opens the level and runs frame by frame until the first turn starts.
  WatchedGameScene& openUntilPlaying(LevelDefinition level) {
    open(std::move(level), 100);
    for (int i = 0; i < 1200 && state().sceneState != SceneState::Playing; ++i) rt.advanceFrames(1);
    EXPECT_EQ(state().sceneState, SceneState::Playing);
    return scene();
  }
  WatchedGameScene& scene() { return *static_cast<WatchedGameScene*>(rt.scenes().current()); }
  BoardModel& board() { return scene().board; }
  GameState& state() { return scene().state; }

  Point at(int row, int column) { return scene().cellCentre(row, column); }
  std::vector<Point> path(std::vector<CellPosition> cells) {
    std::vector<Point> points;
    for (auto [r, c] : cells) points.push_back(at(r, c));
    return points;
  }
  // Finger down on the first cell and over the others, not lifted.
  void drawChain(std::vector<CellPosition> cells) {
    auto points = path(cells);
    rt.touchDown(points[0].x, points[0].y);
    for (std::size_t i = 1; i < points.size(); ++i) rt.touchMove(points[i].x, points[i].y);
  }
  void tapCell(int row, int column) {
    const Point p = at(row, column);
    rt.tap(p.x, p.y);
  }
  // The keyboard's cursor walked to the cell, one arrow a frame (the first key shows it).
  void keyTo(CellPosition cell) {
    if (!scene().keys->cursor()) rt.sendRequest(AppRequest::Up);
    for (int guard = 0; guard < 60 && scene().keys->cursor() != cell; ++guard) {
      const CellPosition now = *scene().keys->cursor();
      if (now.row != cell.row)
        rt.sendRequest(now.row < cell.row ? AppRequest::Up : AppRequest::Down);
      else
        rt.sendRequest(now.column < cell.column ? AppRequest::Right : AppRequest::Left);
      rt.advanceFrames(1);
    }
    ASSERT_EQ(scene().keys->cursor(), cell);
  }
  // Each cell in turn, the way given: the finger down on the first and moved over the others (not
  // lifted), a tap on each, or the cursor to each and space. Taps turn tap-to-chain on.
  void stepChain(Way way, const std::vector<CellPosition>& cells) {
    switch (way) {
      case Way::Drag:
        drawChain(cells);
        break;
      case Way::Tap:
        taps = true;
        for (auto [r, c] : cells) tapCell(r, c);
        break;
      case Way::Keys:
        for (const CellPosition& cell : cells) {
          keyTo(cell);
          rt.sendRequest(AppRequest::Select);
          rt.advanceFrames(1);
        }
        break;
    }
  }
  // Ends the chain the way given: the finger lifted over empty space, a tap on the last piece
  // again, or Enter.
  void finishChain(Way way) {
    switch (way) {
      case Way::Drag:
        lift();
        break;
      case Way::Tap:
        if (!state().chain.empty()) tapCell(state().chain.back()->row, state().chain.back()->column);
        break;
      case Way::Keys:
        rt.sendRequest(AppRequest::Confirm);
        rt.advanceFrames(1);
        break;
    }
  }
  void lift() {
    const Point p = rt.stage().contentSize().width > 0 ? Point{320, 1100} : Point{};
    rt.touchUp(p.x, p.y);
  }
  std::vector<CellPosition> chainCells() {
    std::vector<CellPosition> cells;
    for (auto* p : state().chain) cells.push_back({p->row, p->column});
    return cells;
  }
  int soundCount(const std::string& id) {
    return int(std::count_if(sounds.begin(), sounds.end(), [&](const auto& s) { return s.first == id; }));
  }
  int kindAt(int row, int column) {
    auto* p = scene().pieceAt(row, column);
    return p ? idKind(p->id) : 0;
  }
  // Puts a weed (that breaks at the first hit) into a cell instead of its piece.
  void plantWeed(int row, int column) {
    if (auto old = boardPiece(board().take(row, column))) old->removeSelf();
    auto weed = pieceFor('W');
    const Point centre = at(row, column);
    weed->x = centre.x;
    weed->y = centre.y;
    scene().layers.pieces->insert(weed);
    board().place(weed, row, column);
  }
  int countTagged(const std::string& tag) { return int(rt.findAll(tag).size()); }
  bool boardIsFull() {
    for (int r = board().windowBottomRow; r <= board().windowTopRow; ++r)
      for (int c = 1; c <= kColumns; ++c)
        if (board().at(r, c).isEnabled && !scene().pieceAt(r, c)) return false;
    return true;
  }
};

}  // namespace hv::test
