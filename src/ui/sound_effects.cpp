/*
 * Loads the table's sounds once and plays them by id on the effect channels. Only sounds that
 * loaded enter the map, so an id that is unknown or failed to load is silent. PlaySoundEffect()
 * notes each id it is asked for in a list that newFrame() empties; unless that is called every
 * frame, an id plays once and then stays silent.
 */
#include "ui/sound_effects.h"

#include <algorithm>

#include "platform/log.h"

namespace hv {

const std::vector<std::pair<std::string, std::string>>& SoundEffects::table() {
  // Built on the first call and shared from then on, so the returned reference stays valid.
  static const std::vector<std::pair<std::string, std::string>> effects = [] {
    std::vector<std::pair<std::string, std::string>> list;
    // Gives "combo1" with audio/select_1.mp3 up to "combo16" with audio/select_16.mp3.
    for (int n = 1; n <= 16; ++n) {
      list.emplace_back("combo" + std::to_string(n), "audio/select_" + std::to_string(n) + ".mp3");
    }
    const std::vector<std::pair<std::string, std::string>> named = {
        {"fall", "audio/fallDown.mp3"},
        {"btn_press", "audio/button_press.mp3"},
        {"btn_release", "audio/button_release.mp3"},
        {"pop", "audio/pop.mp3"},
        {"won", "audio/you_win.mp3"},
        {"weed", "audio/collect_weed.mp3"},
        {"gem", "audio/gem_shimmer.mp3"},
        {"gift", "audio/collect_gift.mp3"},
        {"whoosh", "audio/whoosh.mp3"},
        {"powerup", "audio/used_powerup.mp3"},
        {"failed", "audio/level_failed.mp3"},
        {"moves", "audio/no_moves.mp3"},
        {"unlocked", "audio/unlocked.mp3"},
        {"booster", "audio/used_booster.mp3"},
        {"bonus_1", "audio/bonus_1.mp3"},
        {"bonus_2", "audio/bonus_2.mp3"},
        {"bonus_3", "audio/bonus_3.mp3"},
        {"match1", "audio/1.mp3"},
        {"match2", "audio/2.mp3"},
        {"match3", "audio/3.mp3"},
        {"rock", "audio/rockremove.mp3"},
        {"shovel", "audio/free_rororo.mp3"},
        {"snow", "audio/snowremove.mp3"},
        {"web_spread", "audio/web_spread.mp3"},
        {"web_removed", "audio/web_removed.mp3"},
        {"star1", "audio/star1.mp3"},
        {"star2", "audio/star2.mp3"},
        {"star3", "audio/star3.mp3"},
    };
    list.insert(list.end(), named.begin(), named.end());
    return list;
  }();
  return effects;
}

SoundEffects::SoundEffects(Audio& audio, SoundsOn soundsOn) : audio_(audio), soundsOn_(std::move(soundsOn)) {
  std::vector<std::string> missing;
  for (const auto& [id, file] : table()) {
    if (auto sound = audio_.load(file)) {
      sounds_.emplace(id, *sound);
    } else {
      // A failed load does not stop the others; the failures are gathered into one log line.
      missing.push_back(file);
    }
  }
  if (!missing.empty()) {
    log::line("Sound effects: {} of {} sounds could not be loaded: {}", missing.size(), table().size(),
              fmt::join(missing, ", "));
  }
}

SoundEffects::~SoundEffects() {
  // Uses the Audio given to the constructor, which therefore has to outlive this object.
  for (const auto& [id, sound] : sounds_) audio_.release(sound);
}

void SoundEffects::PlaySoundEffect(std::string_view id, float volume) {
  // One play of an effect per frame however many callers ask; a blocked or silent call counts.
  if (std::find(frameList_.begin(), frameList_.end(), id) != frameList_.end()) return;
  // Noted before the checks below, so switching sounds on or freeing a channel within the frame
  // does not let the same id through.
  frameList_.emplace_back(id);
  if (soundsOn_ && !soundsOn_()) return;
  const auto sound = sounds_.find(std::string(id));
  if (sound == sounds_.end()) return;
  // Channels 31 and 32 belong to the music; with every channel busy the effect is skipped too.
  const int channel = audio_.lowestFreeChannel();
  // 0 means no channel is free. The lowest free one being 31 means 1 to 30 are all busy, so the
  // effect is dropped rather than played on a music channel.
  if (channel == 0 || channel > Audio::kLastEffectChannel) {
    log::line("WARNING: Can not play audio on this channel");
    return;
  }
  // Set before playing, so the effect does not start at the volume the channel had before.
  audio_.setVolume(channel, volume);
  audio_.play(channel, sound->second);
}

}  // namespace hv
