// The first fill of the board once the objective banner is in: pieces drop into every fillable cell
// column by column with random starts, or, on a weed level, the filled board pans down to the
// window in play.
#include <algorithm>
#include <array>

#include "game/game_scene.h"

namespace hv {
namespace {

// One start delay for each column, in ms. There must be at least kColumns entries, since every
// column takes one out of the list.
constexpr std::array<double, 7> kColumnStartDelays{0, 100, 250, 300, 350, 400, 450};

}  // namespace

void GameScene::afterBanner() {
  if (isWeedLevel()) {
    // The rows beyond those in view are the distance to scroll. Play starts only in the callback,
    // once the view has arrived.
    scrollWindow(board.levelSize() - kRowsInView, [this] {
      state.sceneState = SceneState::Playing;
      showTutorialStep();
    });
  } else {
    introFill();
  }
}

void GameScene::introFill() {
  // Seeded again, so the fill of a seed stays the same whatever the map drew before it.
  random.seed(std::uint64_t(state.seed));
  std::vector<double> left(kColumnStartDelays.begin(), kColumnStartDelays.end());
  // Indexed by column from 1; slot 0 is unused.
  std::array<double, kColumns + 1> delay{};
  for (int column = 1; column <= kColumns; ++column) {
    // A drawn delay leaves the list, so no two columns start together. Drawing 3 first gives 250;
    // drawing 3 again gives 300.
    const auto i = std::size_t(random.random(1, std::int64_t(left.size())) - 1);
    delay[std::size_t(column)] = left[i];
    left.erase(left.begin() + std::ptrdiff_t(i));
  }
  double last = 0;
  for (int column = 1; column <= kColumns; ++column) {
    // Row 1 is the bottom row, so each column fills upwards and a piece never has to fall past one
    // already in place.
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
          // Unlike a Rororo, the gem is positioned and put in its layer here, 100 above the centre
          // of the top row in view.
          piece->y = cellCentre(std::max(board.windowTopRow, kRowsInView), column).y - 100;
          layers.pieces->insert(piece);
        }
      }
      // Also reached when newDropGem returned nothing: the cell then gets a Rororo with no fixed
      // kind.
      if (!piece) {
        std::optional<int> kind;
        if (fixed != level.tutorialTypes.end() && !fixed->isGem) kind = fixed->kind;
        piece = newRororo(cell, kind);
      }
      board.place(piece, row, column);
      const double start = delay[std::size_t(column)];
      const float targetY = cellCentre(row, column).y;
      // Every piece falls at 2 units per ms, so a drop of 600 takes 300 ms.
      const double time = (targetY - piece->y) / 2;
      if (piece->isRororo()) piece->stretch(start);
      // Weak, so the callback does not keep the piece alive and skips one that has gone.
      std::weak_ptr<DisplayObject> weak = piece;
      // The number of rows above the piece: on a board of 9 rows, 8 at the bottom and 0 at the
      // top.
      const int squash = board.levelSize() - row;
      runtime.tweens().to(piece, {.time = time, .delay = start, .y = targetY, .onComplete = [weak, squash] {
                                    if (auto p = std::static_pointer_cast<BoardPiece>(weak.lock()))
                                      if (p->isRororo()) p->simpleSquish(squash);
                                  }});
      // The latest landing over all columns, which need not belong to the last column handled.
      last = std::max(last, start + time);
      // Only filled cells add to the delay, so holes leave no pause in the column.
      delay[std::size_t(column)] += double(random.random(150, 300));
    }
  }
  wait(last, [this] {
    state.sceneState = SceneState::Playing;
    showTutorialStep();
  });
}

// Puts the pieces straight into their places, without tweens. Fixed kinds are kept, but a cell
// fixed as a gem gets a Rororo of no set kind.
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

}  // namespace hv
