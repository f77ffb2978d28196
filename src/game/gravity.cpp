/*
 * Settles the board after a clearing and runs the steps that follow until the scene takes over.
 * settleBoard gets a plan of falls and new pieces, turns it into tweens and waits for the last to
 * end. Weed levels then go to descentCheck and drop levels to collectGems, and either may lead
 * back to settleBoard; other levels go straight to webStep. Once nothing more moves, webStep and
 * powerupStep run in turn and dispatchAfterSettle ends the chain.
 */
#include "game/gravity.h"

#include <algorithm>

#include "game/chain_resolution.h"
#include "game/game_scene.h"
#include "platform/log.h"

namespace hv {

// The fall is a row of tweens, one per cell of the path, each delayed by one more kFallCellMs so
// that it starts as the one before ends. A piece with no path stays as it is.
void Gravity::animateFall(const Fall& fall) {
  auto moved = boardPiece(fall.piece);
  if (fall.path.empty() || !moved) return;
  auto& piece = *moved;
  // The stretch begins 30 ms ahead of the fall but never before now: a delay of 100 gives 70, a
  // delay of 20 gives 0.
  piece.stretch(std::max(0.0, fall.delay - 30));
  std::weak_ptr<DisplayObject> weak = moved;
  // Counts the rows touched, both ends included: from row 9 down to row 7 gives 3.
  const int squash = fall.start.row - fall.path.back().row + 1;
  for (std::size_t k = 0; k < fall.path.size(); ++k) {
    const Point to = scene_.cellCentre(fall.path[k].row, fall.path[k].column);
    TweenOptions options{
        .time = kFallCellMs, .delay = fall.delay + kFallCellMs * double(k), .x = to.x, .y = to.y};
    // Only the last cell of the path squashes the piece. The weak pointer covers a piece removed
    // before it lands.
    if (k + 1 == fall.path.size()) {
      options.onComplete = [weak, squash] {
        if (auto p = std::static_pointer_cast<BoardPiece>(weak.lock())) p->simpleSquish(squash);
      };
    }
    scene_.runtime.tweens().to(moved, options);
  }
}

NewPiece Gravity::refillPiece(int column) {
  auto& state = scene_.state;
  auto& board = scene_.board;
  const auto& objective = state.objective;
  BoardCell& spawn = board.at(board.spawnRow, column);
  // A gem comes only while those collected and those out fall short of the goal: with an amount of
  // 3, a count of 1 and a gemCount of 2, none comes. The cell just below the spawn row must also
  // be filled.
  if (objective.type == ObjectiveType::Drop && state.sceneState == SceneState::Waiting &&
      objective.count + objective.gemCount < objective.amount &&
      objective.gemCount < int(state.dropSlots.size()) && board.pieceAt(board.spawnRow - 1, column)) {
    auto slot = std::find_if(state.dropSlots.begin(), state.dropSlots.end(),
                             [&](const DropSlot& s) { return s.id == column && !s.hasSpawned; });
    if (slot != state.dropSlots.end()) {
      if (auto gem = scene_.newDropGem()) {
        // The slot is marked only once the gem exists. If none could be made, the slot stays free
        // and the column gets a Rororo instead.
        slot->hasSpawned = true;
        ++state.objective.gemCount;
        gem->spawnColumn = column;
        gem->x = scene_.cellCentre(spawn.row, column).x;
        gem->y = scene_.cellCentre(std::max(board.windowTopRow, kRowsInView), column).y - 100;
        scene_.layers.pieces->insert(gem);
        return {gem, false};
      }
    }
  }
  return {scene_.newRororo(spawn), true};
}

void Gravity::settleBoard() {
  auto& state = scene_.state;
  // Must be cleared here: descentCheck settles again whenever it is set, and would otherwise do so
  // without end.
  state.windowMoved = false;
  scene_.forEachPieceInWindow([](BoardPiece& piece) { piece.reset(); });
  SettlePlan plan = planSettle(scene_.board, [this](int column) { return refillPiece(column); });
  for (const auto& fall : plan.falls) animateFall(fall);
  for (const auto& fall : plan.arrivals) animateFall(fall);
  const double end = plan.end;

  switch (state.objective.type) {
    case ObjectiveType::Weed:
      scene_.wait(end + kPostStepMs, [this] { descentCheck(); });
      break;
    case ObjectiveType::Drop:
      collectGems(end);
      break;
    default:
      scene_.wait(end + kPostStepMs, [this] { webStep(); });
      break;
  }
}

// Scrolls down step by step, calling itself after each scroll, until a weed shows above the bottom
// row or row 1 is reached. If the window moved at all, the board settles again for the new view.
void Gravity::descentCheck() {
  auto& board = scene_.board;
  bool weedAbove = false;
  // The bottom row is left out, so a weed there does not hold the window back.
  for (int r = board.windowTopRow; r > board.windowBottomRow; --r)
    for (int c = 1; c <= kColumns; ++c)
      if (auto* p = board.pieceAt(r, c); p && p->type == PieceType::Weed) weedAbove = true;
  if (!weedAbove && board.windowBottomRow > 1) {
    scene_.state.windowMoved = true;
    // One row only when the bottom row is 2, so the view never passes row 1: from bottom row 6 it
    // goes to 4, 2, then 1.
    scene_.scrollWindow(board.windowBottomRow > 2 ? -2 : -1, [this] { descentCheck(); });
  } else if (scene_.state.windowMoved) {
    settleBoard();
  } else {
    webStep();
  }
}

void Gravity::collectGems(double end) {
  auto& board = scene_.board;
  auto& state = scene_.state;
  bool collected = false;
  for (int c = 1; c <= kColumns; ++c) {
    BoardCell& cell = board.at(board.windowBottomRow, c);
    if (!cell.object || cell.object->type != PieceType::Gem) continue;
    // The slot is found by the column the gem entered in, not the one it left by. Freeing it lets
    // that column bring another gem.
    for (auto& slot : state.dropSlots)
      if (slot.id == boardPiece(cell.object.get())->spawnColumn) slot.hasSpawned = false;
    scene_.resolution->removeAt(cell, end + kPostStepMs, 1000);
    collected = true;
  }
  if (collected)
    scene_.wait(end + kGemsCollectedMs, [this] { settleBoard(); });
  else
    scene_.wait(end + kPostStepMs, [this] { webStep(); });
}

// At most one web spreads per call, and only in the Waiting state, so not during the finale.
// Without a target it goes straight on to the powerups.
void Gravity::webStep() {
  auto& state = scene_.state;
  auto& board = scene_.board;
  if (state.webMaySpread && state.sceneState == SceneState::Waiting) {
    std::vector<CellPosition> targets;
    static constexpr int kSides[4][2] = {{-1, 0}, {0, -1}, {0, 1}, {1, 0}};
    for (int r = board.windowTopRow; r >= board.windowBottomRow; --r) {
      for (int c = 1; c <= kColumns; ++c) {
        auto* web = board.pieceAt(r, c);
        if (!web || web->type != PieceType::Web) continue;
        // A Rororo beside two webs is listed twice and so is twice as likely to be taken.
        for (const auto& side : kSides) {
          const int nr = r + side[0], nc = c + side[1];
          if (!board.inWindow(nr, nc)) continue;
          auto* p = board.pieceAt(nr, nc);
          if (p && p->type == PieceType::Rororo && p->isMoveable && !p->hasSnowCover())
            targets.push_back({nr, nc});
        }
      }
    }
    if (!targets.empty()) {
      MapObject webObject{"web", MapObjectKind::Web, std::nullopt};
      // The web is made before a target is drawn, so if none can be made no Rororo is lost.
      if (auto web = scene_.newMapPiece(webObject)) {
        const CellPosition at =
            targets[std::size_t(scene_.random.random(1, std::int64_t(targets.size())) - 1)];
        // The Rororo must leave its cell before the web is placed in it.
        scene_.resolution->removeAt(board.at(at.row, at.column), 0, 0, true);
        const Point centre = scene_.cellCentre(at.row, at.column);
        web->x = centre.x;
        web->y = centre.y;
        scene_.layers.pieces->insert(web);
        board.place(web, at.row, at.column);
        log::line("Spider Web has been spread.");
        const double length = web->spread();
        scene_.sound("web_spread");
        scene_.wait(length, [this] { powerupStep(); });
        return;
      }
    }
  }
  powerupStep();
}

// Waiting powerups land before the scene decides what comes next, and the pause gives them time to
// arrive.
void Gravity::powerupStep() {
  if (!scene_.state.pendingPowerups.empty()) {
    scene_.landFlyingPowerups();
    scene_.wait(kPowerupsLandMs, [this] { scene_.dispatchAfterSettle(); });
    return;
  }
  scene_.dispatchAfterSettle();
}

}  // namespace hv
