#pragma once
// The display layers of the game scene, back to front: the board container (the group that
// shakes) with the background, cell, piece and effects layers, then the HUD layer. The piece layer
// holds the sublayers of chain links, bonus markers and lifted specials.
#include <memory>

#include "platform/display/group.h"

namespace hv {

struct BoardLayers {
  std::shared_ptr<Group> board;
  std::shared_ptr<Group> background;
  std::shared_ptr<Group> cells;
  std::shared_ptr<Group> pieces;
  std::shared_ptr<Group> special;
  std::shared_ptr<Group> joining;
  std::shared_ptr<Group> bonus;
  std::shared_ptr<Group> effects;
  std::shared_ptr<Group> hud;
};

}  // namespace hv
