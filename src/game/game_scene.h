#pragma once
// The screen on which one level is played. It builds the board of the level, fills it, and runs
// the turns; all its parts (chain drawing, clearing, settling, hints) share this one object's
// state. Opened by the scene manager as "GameScene" with {Level}.
//
//   game_scene.cpp      layers, new Rororos, highlights, shaking, teardown
//   board_building.cpp  the objective and the cells built from the level's map
//   intro_fill.cpp      the first fill after the banner, or a weed level's pan to the window
//   window_scroll.cpp   moving the view of a tall board by whole rows
//   chain_input.cpp     touches that draw (or tap) the chain
//   keyboard_play.cpp   the keyboard's cursor, chains and booster aim
//   chain_resolution.cpp  clearing a chain: removal, points, splats, sounds
//   gravity.cpp         settling the board after a clearing
//   idle_hint.cpp       the idle hint and the rescue of a dead board
//   turn_dispatch.cpp   what comes after a settle
//   tutorial.cpp        the tutorial: its steps, the shade, the finger and the popups
//   booster_bar.cpp     the booster bar of the level and the scene's calls into it
//   booster_play.cpp    the boosters on the board: targeting, preview, clearing
//   obstacle_pieces.cpp the map's rocks, webs, weeds, keys, cans and plants, and the drop gems
//   hud.cpp             the bars, pause button, counters, star meter and objective banner
// The rules of the board (chains, falls, settling, hints, powerup areas) live in board/.
#include <functional>
#include <memory>
#include <optional>

#include "board/board_model.h"
#include "game/board_layers.h"
#include "game/cell_view.h"
#include "game/game_context.h"
#include "game/game_state.h"
#include "game/level_popups.h"
#include "levels/level_definition.h"
#include "pieces/piece_context.h"
#include "pieces/rororo.h"
#include "platform/listener_list.h"
#include "platform/scene/scene.h"

namespace hv {

class BoosterManager;
class BoosterPlay;
class ChainInput;
class ChainResolution;
class Finale;
class Gravity;
class Hud;
class IdleHint;
class KeyboardPlay;
class Powerups;
class Tutorial;

class GameScene : public Scene {
 public:
  static constexpr double kIntroBannerMs = 1000;

  GameScene(GameContext& context, const LevelDefinition& level);
  ~GameScene() override;

  void teardown() override;

  // Shared parts of the scene.
  GameContext& context;
  const LevelDefinition& level;
  Runtime& runtime;
  Display& display;
  Random& random;                 // board draws: kinds, hints, web spreading
  Random cosmetic;                // sound volumes and shakes, so muting never changes a board
  const ViewOptions viewOptions;  // the player's ways of seeing, as they were when the level began
  PieceContext pieceContext;
  BoardLayers layers;
  BoardModel board;
  GameState state;
  std::unique_ptr<ChainInput> input;
  // The arrows, space and Enter over the board (keyboard_play.cpp).
  std::unique_ptr<KeyboardPlay> keys;
  std::unique_ptr<ChainResolution> resolution;
  std::unique_ptr<Gravity> gravity;
  std::unique_ptr<IdleHint> hints;
  // Powerups and the finale (powerups.cpp, powerup_areas.cpp, finale.cpp).
  std::unique_ptr<Powerups> powerups;
  std::unique_ptr<Finale> finale;
  // HUD (hud.cpp): bars, pause button, counters, star meter, objective banner.
  std::unique_ptr<Hud> hud;
  // The booster bar (booster_bar.cpp; none until the HUD is made) and the boosters on the board
  // (booster_play.cpp).
  std::shared_ptr<BoosterManager> boosterBar;
  std::unique_ptr<BoosterPlay> boosters;
  // The tutorial of a level that has one (tutorial.cpp).
  std::unique_ptr<Tutorial> tutorial;

  int levelNumber() const { return level.number; }
  bool isWeedLevel() const { return state.objective.type == ObjectiveType::Weed; }
  // Levels 1 to 4 hide the moves counter and never spend moves.
  bool movesCounterVisible() const { return level.number >= 5; }
  Point screenCentre() const { return {display.centerX(), display.centerY()}; }
  Point cellCentre(int row, int column) const { return BoardModel::cellCentre(screenCentre(), row, column); }
  void sound(std::string_view id, float volume = 1.0f) const { pieceContext.sound(id, volume); }

  // A Rororo of `kind` (or a random spawn kind) for the cell, above the top row, in the piece layer.
  std::shared_ptr<Rororo> newRororo(const BoardCell& cell, std::optional<int> kind = std::nullopt);
  // Lets the piece be touched into chains.
  void attachChainListener(BoardPiece& piece);
  void setHighlight(BoardCell& cell, bool on);
  // The display objects of a cell, or nullptr off the board.
  CellView* findCellView(int row, int column);
  CellView& cellView(int row, int column) { return *findCellView(row, column); }
  // The piece in the cell as the game drives it, or nullptr (also off the board).
  BoardPiece* pieceAt(int row, int column) const { return boardPiece(board.pieceAt(row, column)); }
  // Moves the view by n rows (down the board for negative n), then calls `then`.
  void scrollWindow(int rows, std::function<void()> then);
  void shakeBoard(int ticks);
  bool isShaking() const { return shakeTimer_.isActive(); }
  // Runs `then` after `ms` (an empty tween on the board container, so it ends with the board).
  void wait(double ms, std::function<void()> then);
  // Every piece of the window.
  void forEachPieceInWindow(const std::function<void(BoardPiece&)>& fn);

  // The settle's last step (turn_dispatch.cpp).
  void dispatchAfterSettle();

  // Turn flow (turn_flow.cpp): the start of play and of each turn, the objective, the end.
  void startPlay();
  void startTurn();
  // An objective event (mud gone, Rororo dug out, weed removed, plant grown, gem collected).
  void addToObjective(int n = 1);
  // The first accepted move of the level puts a life at stake; later calls do nothing.
  void putLifeAtStake();
  // The objective is reached: the life at stake is freed and the best score stored at once.
  void keepWin();
  // The pause button's release: the pause popup, warning when a life is at stake.
  void openPauseMenu();
  // The window's close button and the back key: closing with a life at stake warns first (a
  // second close while the warning shows quits); the back key pauses as the pause button does.
  bool onAppRequest(AppRequest request);
  // The objective bar and label show `count` of `amount` (the HUD draws them).
  virtual void showObjectiveProgress();

  // The tutorial (tutorial.cpp): the next step, or play after the last one; whether a chain drawn
  // during a step is the one it asks for; the end of a step whose chain (or booster) was played:
  // its popup, finger and shade go, and the settle after it shows the next step.
  virtual void showTutorialStep();
  virtual bool tutorialAccepts(const std::vector<BoardPiece*>& chain);
  void endTutorialStep();
  // A step that asks for a booster: the bar offers that booster alone (every other tab disabled).
  // The bar's pick must then call showTutorialStep, which shows the step naming the targets and
  // marks their cells isTutorial; the booster takes only those and cannot be cancelled. When it has
  // been applied and its wait is over, endTutorialBoosterStep, then the settle. False when there is
  // no bar to offer it: the step is only read, and the targets' step left out.
  virtual bool offerTutorialBooster(std::string_view name);
  virtual void endTutorialBoosterStep();

  // Calls into the parts of the level still to come; they do nothing (or the least that keeps a
  // level playable) until those parts land. Virtual so that tests can watch them.
  virtual void previewChain();
  virtual void spawnFlyingPowerup(BoardPiece& from);
  virtual void landFlyingPowerups();
  virtual void refreshObjective();
  virtual void outOfMoves();
  virtual void failLevel();
  virtual void completeLevel();
  void openLevelComplete(const LevelCompleteParams& params);
  virtual void celebrateWin();
  virtual void startFrenzy();
  virtual void frenzyWave();
  virtual void showMovesLeft();
  virtual void showScore();
  virtual void greyPauseButton(bool grey);
  virtual void boosterBarEnableAll();
  virtual void boosterBarDisableAll();
  virtual void focusBooster(std::string_view name);
  virtual void unFocusBooster(std::string_view name);
  // The bar's activate callback: "Extra Moves" adds five moves, a board booster goes out for
  // targeting (only while the player may move).
  virtual void useBooster(std::string_view name);
  // The pieces of the map objects other than Rororos (rocks, webs, weeds, keys, cans, plants) and the
  // drop gem (obstacle_pieces.cpp); none for the objects the board makes itself.
  virtual std::shared_ptr<BoardPiece> newMapPiece(const MapObject& object);
  virtual std::shared_ptr<BoardPiece> newDropGem();

  bool isTornDown() const { return tornDown_; }

 private:
  void makeLayers();
  void makeBoosterBar();
  void buildBoard();
  void makeCell(int row, int column);
  void placeMapPiece(BoardCell& cell, std::shared_ptr<BoardPiece> piece);
  void buryRororo(BoardCell& cell, int kind);
  void introFill();
  void instantFill();
  void afterBanner();
  std::string borderFrame(const std::string& name) const;

  ScopedListener systemListener_;
  ScopedListener requestListener_;
  std::vector<CellView> cellViews_;  // row-major from row 1, like the board's cells
  ScopedTimer shakeTimer_;
  bool tornDown_ = false;
};

}  // namespace hv
