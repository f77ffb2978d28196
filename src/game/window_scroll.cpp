// Moving the view of a tall board by whole rows, with a blocker that takes every touch meanwhile (a
// touch early in an upward pan speeds it up).
#include <cmath>

#include "game/game_scene.h"

namespace hv {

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
          if (auto piece = boardPiece(board.take(r, c))) {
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

}  // namespace hv
