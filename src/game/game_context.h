#pragma once
// What the game scene needs from the application: the runtime it runs on, the level catalogue,
// the game's seedable generator, the sound player and a few of the player's switches. The
// application makes one at start-up; tests make their own.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "levels/level_catalogue.h"
#include "pieces/piece_context.h"
#include "platform/random.h"
#include "platform/runtime.h"
#include "ui/view_options.h"

namespace hv {

class Files;
class LevelPopups;
class PlayerModule;

struct GameContext {
  Runtime& runtime;
  const LevelCatalogue& catalogue;
  Random& random;
  SoundPlayer playSound;             // PlaySoundEffect; empty plays nothing
  std::function<bool()> hintsOn;     // the player's hints switch; empty counts as on
  std::function<bool()> tapToChain;  // chains are tapped, not dragged; read at each touch; empty is off
  std::function<std::int64_t()> nowSeconds;  // device clock, seeds levels without a seed
  std::function<void(bool)> isUsingLife;     // the player record's life at stake
  EmitterFactory makeEmitter;                // particle emitters; empty shows none
  std::function<ViewOptions()> view;         // less motion, large text, left hand; empty: standard

  // Turn flow: the end of a level. Each may be left empty.
  PlayerModule* player = nullptr;  // lives at stake and spent, the drop level's gem
  const Files* files = nullptr;    // documents holding "score_data.json"; none keeps no best score
  LevelPopups* popups = nullptr;   // none: the log says which popup would open
  std::function<void(std::string_view track)> setMusicTrack;
  std::function<void(const nlohmann::json& fields)> updateUser;  // the online account
  std::function<void(int level)> completedLevel;                 // the rate prompt

  // The device's platform name ("iPhone OS", "Android", "Linux"); a few HUD offsets depend on it.
  std::string platformName;
};

}  // namespace hv
