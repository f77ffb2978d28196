#pragma once
// The game's sound effects by id ("pop", "combo7", ...), each played at most once a frame.
//
//   SoundEffects effects(audio, [&] { return settings.sounds; });
//   effects.PlaySoundEffect("fall", 0.4f);
//   effects.newFrame();  // as each frame starts (a frame-start listener), before its touches
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/audio.h"

namespace hv {

class SoundEffects {
 public:
  // Whether the player has sound effects switched on; an empty function counts as on.
  using SoundsOn = std::function<bool()>;

  // Loads every effect of the table; one that has no file is left out (playing it does nothing).
  SoundEffects(Audio& audio, SoundsOn soundsOn);
  ~SoundEffects();
  SoundEffects(const SoundEffects&) = delete;
  SoundEffects& operator=(const SoundEffects&) = delete;

  // Plays the effect on the lowest free effect channel at the given volume (0..1), unless the
  // same id was already asked for this frame, sounds are off, or no channel of 1..30 is free.
  void PlaySoundEffect(std::string_view id, float volume = 1.0f);
  // Starts a new frame: every id may play once again.
  void newFrame() { frameList_.clear(); }

  bool isLoaded(std::string_view id) const { return sounds_.contains(std::string(id)); }

  // Effect id and the logical name of its sound file.
  static const std::vector<std::pair<std::string, std::string>>& table();

 private:
  Audio& audio_;
  SoundsOn soundsOn_;
  std::unordered_map<std::string, SoundId> sounds_;
  std::vector<std::string> frameList_;
};

}  // namespace hv
