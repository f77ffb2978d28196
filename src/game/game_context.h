#pragma once
// What the game scene needs from the application: the runtime it runs on, the level catalogue,
// the game's seedable generator, the sound player and a few of the player's switches. The
// application makes one at start-up; tests make their own.
#include <cstdint>
#include <functional>

#include "levels/level_catalogue.h"
#include "pieces/piece_context.h"
#include "platform/random.h"
#include "platform/runtime.h"

namespace hv {

struct GameContext {
  Runtime& runtime;
  const LevelCatalogue& catalogue;
  Random& random;
  SoundPlayer playSound;                     // PlaySoundEffect; empty plays nothing
  std::function<bool()> hintsOn;             // the player's hints switch; empty counts as on
  std::function<std::int64_t()> nowSeconds;  // device clock, seeds levels without a seed
  std::function<void(bool)> isUsingLife;     // the player record's life at stake
  EmitterFactory makeEmitter;                // particle emitters; empty shows none
};

}  // namespace hv
