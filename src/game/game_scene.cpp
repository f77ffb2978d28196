/*
 * Builds the screen of one level, gives the other parts shared helpers for pieces, highlights and
 * delays, and takes it all down again. The constructor sets up layers, scenery, HUD and board in a
 * fixed order, because each step draws into or reads what an earlier one made. After that, control
 * comes from callbacks: the banner's arrival, touches on pieces, tweens, timers and system events.
 * Many of these hold a bare pointer to the scene, so teardown must cancel them before the scene
 * goes.
 */
#include "game/game_scene.h"

#include <algorithm>
#include <cmath>

#include "game/booster_play.h"
#include "game/chain_input.h"
#include "game/chain_resolution.h"
#include "game/finale.h"
#include "game/gravity.h"
#include "game/hud.h"
#include "game/idle_hint.h"
#include "game/keyboard_play.h"
#include "game/powerups.h"
#include "game/tutorial.h"
#include "ingame/booster_manager.h"
#include "platform/log.h"
#include "platform/particles/particle_description.h"
#include "ui/sprite_sheets.h"

namespace hv {
namespace {

constexpr float kSideGrassWidth = 52;
constexpr double kHighlightFadeMs = 250;

// With reduced motion each emitter keeps a quarter of its particles (at least one).
EmitterFactory emitterFactory(EmitterFactory make, const ViewOptions& view) {
  // An empty factory is returned as it is, not wrapped, so it still tests as empty later.
  if (!make || !view.reducedMotion) return make;
  return [make](Group* parent, const ParticleDescription& description) {
    ParticleDescription fewer = description;
    const auto& json = description.json();
    if (auto it = json.find("maxParticles"); it != json.end() && it->is_number()) {
      const double n = it->get<double>();
      // At a share of a quarter, 50 particles become 13 (12.5 rounds up), while 1 would round to 0
      // and is held at 1. The change goes into a copy, so the caller's description keeps its full
      // count.
      fewer.override("maxParticles", std::max(1, int(std::lround(n * ViewOptions::kReducedParticleShare))));
    }
    return make(parent, fewer);
  };
}

}  // namespace

std::string_view sceneStateName(SceneState state) {
  switch (state) {
    case SceneState::Waiting:
      return "waiting";
    case SceneState::Playing:
      return "playing";
    case SceneState::Booster:
      return "booster";
    case SceneState::Won:
      return "won";
    case SceneState::Detonate:
      return "detonate";
    case SceneState::Frenzy:
      return "frenzy";
  }
  // Reached only by a value outside the enum. Leaving out a default case lets the compiler warn
  // when a new state has no name here.
  return "waiting";
}

// Members are initialised in the order the header declares them, not the order of this list.
// viewOptions must stay declared before pieceContext, which reads it, and board before cellViews_,
// which takes its size from it. The parts receive a scene that is still half built, so their
// constructors must not use layers or hud, both made in the body.
GameScene::GameScene(GameContext& ctx, const LevelDefinition& def)
    : context(ctx),
      level(def),
      runtime(ctx.runtime),
      display(ctx.runtime.display()),
      random(ctx.random),
      cosmetic(std::uint64_t(def.seed.value_or(0)) ^ 0x5eedc0deULL),
      viewOptions(ctx.view ? ctx.view() : ViewOptions{}),
      pieceContext{display,
                   runtime.tweens(),
                   ctx.playSound,
                   cosmetic,
                   emitterFactory(ctx.makeEmitter, viewOptions),
                   viewOptions.reducedMotion},
      board(def.levelSize, def.topRow),
      input(std::make_unique<ChainInput>(*this)),
      resolution(std::make_unique<ChainResolution>(*this)),
      gravity(std::make_unique<Gravity>(*this)),
      hints(std::make_unique<IdleHint>(*this)),
      powerups(std::make_unique<Powerups>(*this)),
      finale(std::make_unique<Finale>(*this)),
      boosters(std::make_unique<BoosterPlay>(*this)),
      tutorial(std::make_unique<Tutorial>(*this)),
      cellViews_(std::size_t(board.levelSize() * kColumns)) {
  // 1. Layers and resources; a chain's end comes to the chain itself, which holds its touch. The
  // level's sheets are decoded now if the map has not had them decoded already.
  display.useSheets(levelSheets());
  makeLayers();
  // 2. Background and side grass.
  auto background = display.rect(layers.background.get(), display.centerX(), display.centerY(),
                                 display.contentWidth(), display.contentHeight());
  background->fill = Color::rgb255(173, 111, 66);
  for (int side : {-1, 1}) {
    for (int i = 0; i < 3; ++i) {
      auto grass = display.image(layers.effects.get(), "side_grass");
      // Narrow enough that its inner edge meets the board's outer cells instead of hiding them.
      grass->setSize(kSideGrassWidth, grass->height());
      // The grass stands 346 units either side of the centre, three pictures to a side, going
      // upwards. With a content height of 1000 they lie at the centre, 920 above it and 1840 above
      // it.
      grass->x = display.centerX() + float(side) * 346;
      grass->y = display.centerY() - float(i) * (display.contentHeight() - 80);
      // One picture serves both sides, mirrored on the right.
      if (side > 0) grass->xScale = -1;
    }
  }
  // 3. The bars and the pause button come with the HUD.
  hud = std::make_unique<Hud>(*this);
  greyPauseButton(true);
  // 4. The board.
  state.sceneState = SceneState::Waiting;
  // This also sets the objective, so it must run before the weed check below, which reads the
  // objective's type.
  buildBoard();
  hud->makeCounters();
  // This and the other virtual calls made here run GameScene's own versions, even when the object
  // is of a derived class, since that class is not yet constructed.
  showMovesLeft();
  showScore();
  // 8. The booster bar, off until play begins.
  makeBoosterBar();
  // 5. Weed levels start from the finish line, already filled.
  if (isWeedLevel()) {
    // The background and the HUD stay where they are. The special, joining and bonus groups move
    // too, as children of the piece layer, and so do the strip and finish line added to the
    // effects layer below.
    for (auto* layer : {layers.cells.get(), layers.pieces.get(), layers.effects.get()}) layer->y -= 15;
    // Its top edge lies at centre y + 5 * 92 - 10, so its centre 10 below that.
    auto strip = display.rect(layers.effects.get(), display.centerX(), display.centerY() + 5 * 92,
                              display.contentWidth(), 20);
    strip->fill = {0, 0, 0, 0.5f};
    auto finish = display.image(layers.effects.get(), "finishline");
    finish->anchorY = 0;
    finish->x = display.centerX();
    // Half a pitch below the centre of row 1, the lowest row, is that row's bottom edge.
    finish->y = cellCentre(1, 4).y + kCellPitch / 2;
    instantFill();
  }
  // 6. The objective banner slides in; when it arrives the fill (or the pan) starts.
  hud->slideInBanner([this] { afterBanner(); });
  // 9. The game music crossfades in; suspending the game drops a chain being drawn.
  if (context.setMusicTrack) context.setMusicTrack("audio/game_music.mp3");
  // The handle is kept as a member because the callback uses the scene; teardown cancels it.
  systemListener_ = runtime.addSystemListener([this](SystemEvent e) {
    if (e == SystemEvent::Suspend && !state.chain.empty()) input->cancelChain();
  });
  keys = std::make_unique<KeyboardPlay>(*this);
  requestListener_ = runtime.addRequestListener([this](AppRequest r) { return onAppRequest(r); });
}

GameScene::~GameScene() {
  teardown();
}

// The HUD group is a sibling of the board group, not its child, so shaking the board leaves the
// bars still. The special, joining and bonus groups sit inside the piece layer and follow its
// position.
void GameScene::makeLayers() {
  layers.board = display.group(&view());
  layers.board->name = "board";
  layers.background = display.group(layers.board.get());
  layers.cells = display.group(layers.board.get());
  layers.cells->name = "cellLayer";
  layers.pieces = display.group(layers.board.get());
  layers.pieces->name = "pieceLayer";
  layers.special = display.group(layers.pieces.get());
  layers.joining = display.group(layers.pieces.get());
  layers.joining->name = "joining";
  layers.bonus = display.group(layers.pieces.get());
  layers.bonus->name = "bonus";
  layers.effects = display.group(layers.board.get());
  layers.effects->name = "effectsLayer";
  layers.hud = display.group(&view());
  layers.hud->name = "hud";
}

std::shared_ptr<Rororo> GameScene::newRororo(const BoardCell& cell, std::optional<int> kind) {
  // With four spawn kinds the draw gives 1 to 4 and the index 0 to 3; the list must not be empty.
  // A given kind draws nothing, so it does not advance the board's generator.
  const int k =
      kind ? *kind
           : state.spawnKinds[std::size_t(random.random(1, std::int64_t(state.spawnKinds.size())) - 1)];
  auto rororo = Rororo::create(pieceContext, k);
  rororo->x = cellCentre(cell.row, cell.column).x;
  // Higher rows have higher numbers. The piece starts 100 units above the window's top row, or
  // above row kRowsInView if the window lies lower, while row and column already name its cell.
  // The board model is not changed here.
  rororo->y = cellCentre(std::max(board.windowTopRow, kRowsInView), cell.column).y - 100;
  rororo->row = cell.row;
  rororo->column = cell.column;
  layers.pieces->insert(rororo);
  if (state.introMode) {
    rororo->isSelectable = false;
    tutorial->coverNewPiece();
  }
  attachChainListener(*rororo);
  return rororo;
}

void GameScene::attachChainListener(BoardPiece& piece) {
  // The listener hangs on the piece's own bounds, so it holds the piece weakly; a strong pointer
  // there could keep the piece alive for good. Once the piece is gone the touch returns false.
  std::weak_ptr<DisplayObject> weak = piece.weak_from_this();
  piece.bounds->setTouchListener([this, weak](const TouchEvent& e) {
    auto p = std::static_pointer_cast<BoardPiece>(weak.lock());
    return p && input->onPieceTouch(*p, e);
  });
}

// Switching to the state a cell already has changes nothing, and an empty cell cannot be lit. The
// cell's flags change even when it has no highlight picture to fade.
void GameScene::setHighlight(BoardCell& cell, bool on) {
  if (on) {
    if (cell.isHighlighted || !cell.object) return;
    cell.isHighlighted = true;
    cell.multiplier = 1;
  } else {
    if (!cell.isHighlighted) return;
    cell.isHighlighted = false;
    cell.delay = 0;
    cell.multiplier = 1;
  }
  CellView* look = findCellView(cell.row, cell.column);
  if (!look || !look->highlight) return;
  // Without this, a quick on and off would leave two tweens pulling the same alpha in opposite
  // directions.
  look->highlightFade.cancel();
  look->highlightFade =
      runtime.tweens().to(look->highlight, {.time = kHighlightFadeMs, .alpha = on ? 0.5f : 0.f});
}

// Row 1, column 1 is index 0 and row 2, column 1 is index kColumns. cellView dereferences the
// result unchecked, so its callers must stay on the board.
CellView* GameScene::findCellView(int row, int column) {
  if (!board.onBoard(row, column)) return nullptr;
  return &cellViews_[std::size_t((row - 1) * kColumns + (column - 1))];
}

void GameScene::wait(double ms, std::function<void()> then) {
  runtime.tweens().to(layers.board, {.time = ms, .onComplete = std::move(then)});
}

void GameScene::forEachPieceInWindow(const std::function<void(BoardPiece&)>& fn) {
  board.forEachInWindow([&](BoardCell& cell) {
    if (auto* piece = boardPiece(cell.object.get())) fn(*piece);
  });
}

// A shake asked for while one runs is ignored, not added on. Ten ticks last 200 ms. The offsets
// come from the cosmetic generator, so the board's draws stay the same with or without shaking.
void GameScene::shakeBoard(int ticks) {
  // With reduced motion the board stands still.
  if (shakeTimer_.isActive() || ticks <= 0 || viewOptions.reducedMotion) return;
  std::weak_ptr<DisplayObject> weak = layers.board;
  shakeTimer_ = runtime.timers().every(
      20,
      [this, weak, ticks](int count) {
        auto group = weak.lock();
        if (!group) return;
        // The last tick puts the group back; otherwise the board would rest up to 4 units off its
        // place.
        if (count >= ticks) {
          group->x = 0;
          group->y = 0;
          return;
        }
        group->x = float(cosmetic.random(-4, 4));
        group->y = float(cosmetic.random(-4, 4));
      },
      ticks);
}

void GameScene::teardown() {
  if (tornDown_) return;
  // Set before anything else, so that a second call, such as the destructor's after an explicit
  // teardown, returns at once.
  tornDown_ = true;
  hints->cancel();
  shakeTimer_.cancel();
  hud->teardown();
  tutorial->teardown();
  unFocusBooster("Extra Moves");
  boosters->teardown();
  // These lists hold bare pointers to pieces, so they are emptied before the pieces are released
  // below.
  state.chain.clear();
  state.hintPieces.clear();
  board.forEachCell([&](BoardCell& cell) {
    cellView(cell.row, cell.column).highlightFade.cancel();
    // take hands the piece over from the model, so the cell no longer holds it when it is reset
    // and removed.
    if (auto piece = boardPiece(board.take(cell.row, cell.column))) {
      piece->reset();
      piece->removeSelf();
    }
  });
  // Every handle goes, so nothing of the display tree outlives the scene's teardown.
  for (CellView& look : cellViews_) look = {};
  // Nested groups go before the group that holds them: special, joining and bonus before pieces,
  // and all the board's layers before board itself.
  for (auto* layer : {&layers.special, &layers.joining, &layers.bonus, &layers.background, &layers.cells,
                      &layers.pieces, &layers.effects, &layers.board, &layers.hud}) {
    if (*layer) (*layer)->removeSelf();
    layer->reset();
  }
  boosterBar.reset();
  if (input) input->teardown();
  if (keys) keys->teardown();
  systemListener_.cancel();
  requestListener_.cancel();
}

}  // namespace hv
