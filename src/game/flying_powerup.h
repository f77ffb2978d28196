#pragma once
// A powerup on its way to a Rororo: the looping sprite in the HUD layer, the special it makes and,
// during the tutorial, the cell it must land on.
#include <memory>
#include <optional>

#include "board/board_model.h"
#include "platform/anim/tweens.h"
#include "platform/display/display_object.h"

namespace hv {

struct FlyingPowerup {
  std::shared_ptr<DisplayObject> sprite;
  int type = 1;  // 1 column, 2 row, 3 area
  std::optional<CellPosition> target;
  TweenHandle rise;
  TweenHandle appear;
};

}  // namespace hv
