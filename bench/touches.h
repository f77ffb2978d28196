#pragma once
// The benchmarks' fingers: a fling of the map, and a chain dragged across the board.
#include <algorithm>
#include <deque>
#include <vector>

#include "board/board_model.h"
#include "game/game_scene.h"
#include "platform/input/touch_event.h"

namespace hv::bench {

// A fling: down, five quick moves of `step` a frame, up.
inline std::vector<TouchEvent> flingTouches(float from, float step) {
  std::vector<TouchEvent> out;
  for (int i = 0; i <= 6; ++i) {
    TouchEvent e;
    e.phase = i == 0 ? TouchPhase::Began : i == 6 ? TouchPhase::Ended : TouchPhase::Moved;
    e.x = 320;
    e.y = from + step * float(std::min(i, 5));
    out.push_back(e);
  }
  return out;
}

// Down on the first piece, through each next one, up at the last: one touch a frame.
inline std::deque<TouchEvent> chainTouches(GameScene& scene, const std::vector<CellPosition>& cells) {
  std::deque<TouchEvent> touches;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const BoardPiece* piece = scene.pieceAt(cells[i].row, cells[i].column);
    const Point p = piece ? piece->localToContent({0, 0}) : scene.cellCentre(cells[i].row, cells[i].column);
    TouchEvent e;
    e.phase = i == 0 ? TouchPhase::Began : TouchPhase::Moved;
    e.x = p.x;
    e.y = p.y;
    touches.push_back(e);
    if (i + 1 == cells.size()) {
      e.phase = TouchPhase::Ended;
      touches.push_back(e);
    }
  }
  return touches;
}

}  // namespace hv::bench
