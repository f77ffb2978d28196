#pragma once
// One kind of booster the player can own, and the game's four of them.
#include <array>
#include <string>

namespace hv {

struct Booster {
  std::string name;         // the key callers address it by
  std::string description;  // shown to the player
  int cost = 0;             // gems for one
  int levelAvailable = 0;   // first level whose booster bar offers it
  int count = 0;            // owned
  double usedAt = 0;        // kept in the save file; nothing in the game changes it
};

inline constexpr std::size_t boosterKinds = 4;

// Bomb, Blaster, Basket, Wheelbarrow, in the order of the save file's "boosters" array.
std::array<Booster, boosterKinds> builtInBoosters();

}  // namespace hv
