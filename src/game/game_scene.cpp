#include "game/game_scene.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "game/chain_input.h"
#include "game/chain_resolution.h"
#include "game/finale.h"
#include "game/gravity.h"
#include "game/hud.h"
#include "game/idle_hint.h"
#include "game/powerups.h"
#include "platform/log.h"
#include "platform/particles/particle_description.h"
#include "ui/sprite_sheets.h"

namespace hv {
namespace {
constexpr float kSideGrassWidth = 52;
}  // namespace

namespace {

constexpr float kTileScale = 0.51f;
constexpr double kHighlightFadeMs = 250;
constexpr std::array<double, 7> kColumnStartDelays{0, 100, 250, 300, 350, 400, 450};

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
  return "waiting";
}

GameScene::GameScene(GameContext& ctx, const LevelDefinition& def)
    : context(ctx),
      level(def),
      runtime(ctx.runtime),
      display(ctx.runtime.display()),
      random(ctx.random),
      cosmetic(std::uint64_t(def.seed.value_or(0)) ^ 0x5eedc0deULL),
      pieceContext{display, runtime.tweens(), ctx.playSound, cosmetic, ctx.makeEmitter},
      board(def.levelSize, def.topRow),
      input(std::make_unique<ChainInput>(*this)),
      resolution(std::make_unique<ChainResolution>(*this)),
      gravity(std::make_unique<Gravity>(*this)),
      hints(std::make_unique<IdleHint>(*this)),
      powerups(std::make_unique<Powerups>(*this)),
      finale(std::make_unique<Finale>(*this)) {
  // 1. Layers, resources, the end-of-drag listener.
  makeLayers();
  touchListener_ =
      runtime.touches().addRuntimeListener([this](const TouchEvent& e) { return input->onDragEnd(e); });
  // 2. Background and side grass.
  auto background = display.rect(layers.background.get(), display.centerX(), display.centerY(),
                                 display.contentWidth(), display.contentHeight());
  background->fill = Color::rgb255(173, 111, 66);
  for (int side : {-1, 1}) {
    for (int i = 0; i < 3; ++i) {
      auto grass = display.image(layers.effects.get(), "side_grass");
      // Narrow enough that its inner edge meets the board's outer cells instead of hiding them.
      grass->setSize(kSideGrassWidth, grass->height());
      grass->x = display.centerX() + float(side) * 346;
      grass->y = display.centerY() - float(i) * (display.contentHeight() - 80);
      if (side > 0) grass->xScale = -1;
    }
  }
  // 3. The bars and the pause button come with the HUD.
  hud = std::make_unique<Hud>(*this);
  greyPauseButton(true);
  // 4. The board.
  state.sceneState = SceneState::Waiting;
  buildBoard();
  hud->makeCounters();
  showMovesLeft();
  showScore();
  // 5. Weed levels start from the finish line, already filled.
  if (isWeedLevel()) {
    for (auto* layer : {layers.cells.get(), layers.pieces.get(), layers.effects.get()}) layer->y -= 15;
    // Its top edge lies at centre y + 5 * 92 - 10, so its centre 10 below that.
    auto strip = display.rect(layers.effects.get(), display.centerX(), display.centerY() + 5 * 92,
                              display.contentWidth(), 20);
    strip->fill = {0, 0, 0, 0.5f};
    auto finish = display.image(layers.effects.get(), "finishline");
    finish->anchorY = 0;
    finish->x = display.centerX();
    finish->y = cellCentre(1, 4).y + kCellPitch / 2;
    instantFill();
  }
  // 6. The objective banner slides in; when it arrives the fill (or the pan) starts.
  hud->slideInBanner([this] { afterBanner(); });
  // 9. The game music crossfades in; suspending the game drops a chain being drawn.
  if (context.setMusicTrack) context.setMusicTrack("audio/game_music.mp3");
  systemListener_ = runtime.addSystemListener([this](SystemEvent e) {
    if (e == SystemEvent::Suspend && !state.chain.empty()) input->cancelChain();
  });
}

GameScene::~GameScene() {
  teardown();
}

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

void GameScene::buildBoard() {
  const auto& info = level.GameInfo;
  state.objective = {info.type, info.amount, info.types, info.dropColumns, 0, 0};
  state.movesLeft = level.Moves;
  hud->makeObjective();
  refreshObjective();
  if (info.type == ObjectiveType::Drop)
    for (int column : info.dropColumns) state.dropSlots.push_back({column, false});
  state.spawnKinds = info.types.empty() ? std::vector<int>{1, 2, 3, 4, 5} : info.types;
  for (int row = board.levelSize(); row >= 1; --row)
    for (int column = 1; column <= kColumns; ++column) makeCell(row, column);
  state.seed = level.seed ? *level.seed : (context.nowSeconds ? context.nowSeconds() : 0);
}

std::string GameScene::borderFrame(const std::string& name) const {
  if (level.number >= 133) return name + "-desert";
  if (level.number >= 109) return name + "-volcano";
  return name;
}

void GameScene::placeMapPiece(BoardCell& cell, std::shared_ptr<BoardPiece> piece) {
  cell.isFillable = false;
  if (!piece) return;
  const Point at = cellCentre(cell.row, cell.column);
  piece->x = at.x;
  piece->y = at.y;
  layers.pieces->insert(piece);
  board.place(std::move(piece), cell.row, cell.column);
}

void GameScene::buryRororo(BoardCell& cell, int kind) {
  auto marker = display.rect(nullptr, 0, 0, 100, 100);
  marker->xScale = marker->yScale = 0.5f;
  marker->isVisible = false;
  cell.backImage = marker;
  cell.back = CellBack::Buried;
  auto rororo = Rororo::create(pieceContext, kind);
  rororo->type = PieceType::Caged;
  rororo->isMoveable = false;
  rororo->isHighlightable = false;
  rororo->isSelectable = false;
  rororo->isHitTestable = true;
  if (context.makeEmitter) {
    auto sparkle = ParticleDescription::load(display.resources(), "game_particle.json");
    sparkle.override("textureFileName", "graphics/sparkle.png");
    if (auto emitter = context.makeEmitter(rororo.get(), sparkle)) emitter->rotation = 180;
  }
  rororo->sprite->mask = display.mask("graphics/dirt_mask.png");
  rororo->sprite->maskScaleX = rororo->sprite->maskScaleY = 2;
  rororo->sprite->maskY = 28;
  attachChainListener(*rororo);
  placeMapPiece(cell, rororo);
  auto dirt = display.image(layers.pieces.get(), "dirt");
  dirt->xScale = dirt->yScale = kTileScale;
  const Point at = cellCentre(cell.row, cell.column);
  dirt->x = at.x;
  dirt->y = at.y + 20;
  cell.front = dirt;
}

void GameScene::makeCell(int row, int column) {
  BoardCell& cell = board.at(row, column);
  const Point at = cellCentre(row, column);
  cell.view = display.group(layers.cells.get());
  cell.view->x = at.x;
  cell.view->y = at.y;
  cell.highlight = display.roundedRect(cell.view.get(), -1, -1, 88, 88, 15);
  cell.highlight->name = "highlight";
  cell.highlight->alpha = 0;
  for (const auto& entry : level.map) {
    if (entry.row != row || entry.column != column) continue;
    if (entry.fillable && !*entry.fillable) cell.isFillable = false;
    for (const auto& object : entry.objects) {
      switch (object.kind) {
        case MapObjectKind::Bounds:
          cell.borderTile = borderFrame(object.name);
          cell.background = display.sheetImage(cell.view.get(), tileSheet, cell.borderTile);
          cell.background->xScale = cell.background->yScale = kTileScale;
          cell.isFillable = false;
          cell.isEnabled = false;
          break;
        case MapObjectKind::Mud: {
          auto mud = display.image(nullptr, "mud");
          mud->xScale = mud->yScale = 0.5f;
          mud->name = "mud";
          cell.backImage = mud;
          cell.back = CellBack::Mud;
          break;
        }
        case MapObjectKind::Lock:
          buryRororo(cell, object.digit.value_or(1));
          break;
        case MapObjectKind::Snow: {
          auto rororo = newRororo(cell, object.digit);
          rororo->addSnow();
          placeMapPiece(cell, rororo);
          break;
        }
        default: {
          auto piece = newMapPiece(object);
          if (piece && (object.kind == MapObjectKind::Key || object.kind == MapObjectKind::Can ||
                        object.kind == MapObjectKind::Plant)) {
            attachChainListener(*piece);
            piece->isSelectable = false;  // until play starts
          }
          placeMapPiece(cell, piece);
          break;
        }
      }
    }
  }
  if (!cell.background) {
    cell.background = display.image(nullptr, (row + column) % 2 ? "tile_1" : "tile_2");
    cell.background->xScale = cell.background->yScale = kTileScale;
    cell.view->insert(0, cell.background);
  }
  if (cell.backImage) cell.view->insert(cell.view->indexOf(cell.background.get()) + 1, cell.backImage);
  cell.highlight->toFront();
}

std::shared_ptr<Rororo> GameScene::newRororo(const BoardCell& cell, std::optional<int> kind) {
  const int k =
      kind ? *kind
           : state.spawnKinds[std::size_t(random.random(1, std::int64_t(state.spawnKinds.size())) - 1)];
  auto rororo = Rororo::create(pieceContext, k);
  rororo->x = cellCentre(cell.row, cell.column).x;
  rororo->y = cellCentre(std::max(board.windowTopRow, kRowsInView), cell.column).y - 100;
  rororo->row = cell.row;
  rororo->column = cell.column;
  layers.pieces->insert(rororo);
  if (state.introMode) rororo->isSelectable = false;
  attachChainListener(*rororo);
  return rororo;
}

void GameScene::attachChainListener(BoardPiece& piece) {
  std::weak_ptr<DisplayObject> weak = piece.weak_from_this();
  piece.bounds->setTouchListener([this, weak](const TouchEvent& e) {
    auto p = std::static_pointer_cast<BoardPiece>(weak.lock());
    return p && input->onPieceTouch(*p, e);
  });
}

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
  if (!cell.highlight) return;
  cell.highlightFade.cancel();
  cell.highlightFade =
      runtime.tweens().to(cell.highlight, {.time = kHighlightFadeMs, .alpha = on ? 0.5f : 0.f});
}

void GameScene::wait(double ms, std::function<void()> then) {
  runtime.tweens().to(layers.board, {.time = ms, .onComplete = std::move(then)});
}

void GameScene::forEachPieceInWindow(const std::function<void(BoardPiece&)>& fn) {
  board.forEachInWindow([&](BoardCell& cell) {
    if (cell.object) fn(*cell.object);
  });
}

void GameScene::afterBanner() {
  if (isWeedLevel()) {
    scrollWindow(board.levelSize() - kRowsInView, [this] {
      state.sceneState = SceneState::Playing;
      showTutorialStep();
    });
  } else {
    introFill();
  }
}

void GameScene::introFill() {
  random.seed(std::uint64_t(state.seed));
  std::vector<double> left(kColumnStartDelays.begin(), kColumnStartDelays.end());
  std::array<double, kColumns + 1> delay{};
  for (int column = 1; column <= kColumns; ++column) {
    const auto i = std::size_t(random.random(1, std::int64_t(left.size())) - 1);
    delay[std::size_t(column)] = left[i];
    left.erase(left.begin() + std::ptrdiff_t(i));
  }
  double last = 0;
  for (int column = 1; column <= kColumns; ++column) {
    for (int row = 1; row <= board.levelSize(); ++row) {
      BoardCell& cell = board.at(row, column);
      if (!cell.isFillable || !cell.isEnabled) continue;
      std::shared_ptr<BoardPiece> piece;
      auto fixed = std::find_if(level.tutorialTypes.begin(), level.tutorialTypes.end(),
                                [&](const FixedPiece& f) { return f.row == row && f.column == column; });
      if (fixed != level.tutorialTypes.end() && fixed->isGem) {
        piece = newDropGem();
        if (piece) {
          piece->spawnColumn = column;
          for (auto& slot : state.dropSlots)
            if (slot.id == column) slot.hasSpawned = true;
          ++state.objective.gemCount;
          piece->x = cellCentre(row, column).x;
          piece->y = cellCentre(std::max(board.windowTopRow, kRowsInView), column).y - 100;
          layers.pieces->insert(piece);
        }
      }
      if (!piece) {
        std::optional<int> kind;
        if (fixed != level.tutorialTypes.end() && !fixed->isGem) kind = fixed->kind;
        piece = newRororo(cell, kind);
      }
      board.place(piece, row, column);
      const double start = delay[std::size_t(column)];
      const float targetY = cellCentre(row, column).y;
      const double time = (targetY - piece->y) / 2;
      if (piece->isRororo()) piece->stretch(start);
      std::weak_ptr<DisplayObject> weak = piece;
      const int squash = board.levelSize() - row;
      runtime.tweens().to(piece, {.time = time, .delay = start, .y = targetY, .onComplete = [weak, squash] {
                                    if (auto p = std::static_pointer_cast<BoardPiece>(weak.lock()))
                                      if (p->isRororo()) p->simpleSquish(squash);
                                  }});
      last = std::max(last, start + time);
      delay[std::size_t(column)] += double(random.random(150, 300));
    }
  }
  wait(last, [this] {
    state.sceneState = SceneState::Playing;
    showTutorialStep();
  });
}

void GameScene::instantFill() {
  for (int column = 1; column <= kColumns; ++column) {
    for (int row = 1; row <= board.levelSize(); ++row) {
      BoardCell& cell = board.at(row, column);
      if (!cell.isFillable || !cell.isEnabled) continue;
      std::optional<int> kind;
      for (const auto& f : level.tutorialTypes)
        if (f.row == row && f.column == column && !f.isGem) kind = f.kind;
      auto rororo = newRororo(cell, kind);
      const Point at = cellCentre(row, column);
      rororo->x = at.x;
      rororo->y = at.y;
      board.place(rororo, row, column);
    }
  }
}

void GameScene::scrollWindow(int rows, std::function<void()> then) {
  shakeTimer_.cancel();
  layers.board->x = 0;
  layers.board->y = 0;
  const int oldTop = board.windowTopRow;
  if (rows < 0) {
    board.windowTopRow += rows;
    board.spawnRow = board.windowTopRow;
    board.windowBottomRow = board.windowTopRow - (kRowsInView - 1);
  }
  const float distance = float(rows) * kCellPitch;
  const double duration = 1000.0 * std::abs(rows);
  const double delay = rows > 0 ? 200 : 0;

  // An invisible blocker over the whole screen takes every touch while the view moves.
  const float reach = display.contentHeight() + std::abs(distance) * 2;
  auto blocker = display.rect(layers.effects.get(), display.centerX(), display.centerY() - layers.effects->y,
                              display.contentWidth(), reach * 2);
  blocker->name = "touchBlocker";
  blocker->isVisible = false;
  blocker->isHitTestable = true;

  struct Pan {
    std::vector<std::pair<std::weak_ptr<Group>, float>> targets;
    std::vector<TweenHandle> tweens;
    double startedAt = 0;
    bool fastForwarded = false;
  };
  auto pan = std::make_shared<Pan>();
  pan->startedAt = runtime.now();
  for (auto* layer : {&layers.cells, &layers.pieces, &layers.effects})
    pan->targets.push_back({*layer, (*layer)->y + distance});

  std::weak_ptr<DisplayObject> weakBlocker = blocker;
  // The pan lives as long as this completion (the tweens hold it; it holds only weak handles).
  auto finish = [this, weakBlocker, pan, rows, oldTop, then] {
    // The first layer's tween ends first; the others land now too, so that a scroll started by
    // `then` moves all three from their targets and the pieces never drift off their cells.
    for (auto& t : pan->tweens) t.cancel();
    for (auto& [weakLayer, y] : pan->targets)
      if (auto layer = weakLayer.lock()) layer->y = y;
    if (rows < 0) {
      for (int r = board.windowTopRow + 1; r <= oldTop; ++r)
        for (int c = 1; c <= kColumns; ++c)
          if (auto piece = board.take(r, c)) {
            piece->reset();
            piece->removeSelf();
          }
    }
    if (auto b = weakBlocker.lock()) b->removeSelf();
    if (then) then();
  };
  auto move = [this, pan, finish](double time, double wait) {
    for (auto& t : pan->tweens) t.cancel();
    pan->tweens.clear();
    bool first = true;
    for (auto& [weakLayer, y] : pan->targets) {
      auto layer = weakLayer.lock();
      if (!layer) continue;
      TweenOptions options{.time = time, .delay = wait, .ease = ease::linear, .y = y};
      if (first) options.onComplete = finish;
      first = false;
      pan->tweens.push_back(runtime.tweens().to(layer, options));
    }
  };
  move(duration, delay);
  if (rows > 0) {
    blocker->setTouchListener([this, pan, move, duration, delay](const TouchEvent& e) {
      if (e.phase == TouchPhase::Began && !pan->fastForwarded &&
          runtime.now() - pan->startedAt < delay + 0.75 * duration) {
        pan->fastForwarded = true;
        move(duration / 4, 0);
      }
      return true;
    });
  } else {
    blocker->setTouchListener([](const TouchEvent&) { return true; });
  }
}

void GameScene::shakeBoard(int ticks) {
  if (shakeTimer_.isActive() || ticks <= 0) return;
  std::weak_ptr<DisplayObject> weak = layers.board;
  shakeTimer_ = runtime.timers().every(
      20,
      [this, weak, ticks](int count) {
        auto group = weak.lock();
        if (!group) return;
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
  tornDown_ = true;
  hints->cancel();
  shakeTimer_.cancel();
  hud->teardown();
  unFocusBooster("Extra Moves");
  state.chain.clear();
  state.hintPieces.clear();
  board.forEachCell([&](BoardCell& cell) {
    cell.highlightFade.cancel();
    if (auto piece = board.take(cell.row, cell.column)) {
      piece->reset();
      piece->removeSelf();
    }
    cell.view.reset();
    cell.background.reset();
    cell.highlight.reset();
    cell.backImage.reset();
    cell.front.reset();
  });
  for (auto* layer : {&layers.special, &layers.joining, &layers.bonus, &layers.background, &layers.cells,
                      &layers.pieces, &layers.effects, &layers.board, &layers.hud}) {
    if (*layer) (*layer)->removeSelf();
    layer->reset();
  }
  runtime.touches().removeRuntimeListener(touchListener_);
  runtime.removeSystemListener(systemListener_);
}

}  // namespace hv
