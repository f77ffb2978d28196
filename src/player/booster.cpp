/*
 * Supplies the built-in boosters, with count and usedAt left at 0 for the save file to fill in by
 * position.
 */
#include "player/booster.h"

namespace hv {

std::array<Booster, boosterKinds> builtInBoosters() {
  return {{
      {"Bomb", "Clear 1 Rororo or Obstacle from the board!", 10, 12},
      {"Blaster", "Clear one row and column from the board!", 19, 19},
      {"Basket", "Collect all Rororos of one type!", 24, 24},
      {"Wheelbarrow", "Smash all the Rocks, or cut down all the Webs from the board!", 32, 28},
  }};
}

}  // namespace hv
