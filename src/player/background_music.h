#pragma once
// The music (`backgroundMusic`): one looping track at a time on two decks, channel 31 (slot 1)
// and channel 32 (slot 2). A new track fades in from silence; a crossfade fades the old deck out
// over a second while the new track fades in on the other one.
//
//   MusicManager music(audio, runtime.timers());
//   music.checkForOverride();
//   music.mute(!settings.music);
//   music.setMusicTrack("audio/level_select_music.mp3");
//   music.setMusicTrack("audio/game_music.mp3", MusicManager::Effect::crossfade);
//   music.setMusicTrack("none");  // silence at once
//
// The fade-in steps on the timers (every 100 ms, +0.05), the fade-out on the audio's own clock.
#include <optional>
#include <string>
#include <string_view>

#include "platform/anim/timers.h"
#include "platform/audio.h"

namespace hv {

class MusicManager {
 public:
  enum class Effect { none, crossfade };

  static constexpr std::string_view silence = "none";
  static constexpr int kFadeInStepMs = 100;
  static constexpr float kFadeInStep = 0.05f;
  static constexpr int kCrossfadeOutMs = 1000;

  MusicManager(Audio& audio, Timers& timers) : audio_(audio), timers_(timers) {}
  ~MusicManager();
  MusicManager(const MusicManager&) = delete;
  MusicManager& operator=(const MusicManager&) = delete;

  // Lets other applications' audio go on under the game's where the platform decides that (iOS);
  // on the desktop the mixer always mixes, so there is nothing to set.
  void checkForOverride() {}

  // Asking for the track that is already current does nothing (with or without an effect); a
  // track without a sound file plays silence on its deck and is not reported.
  void setMusicTrack(std::string_view track, Effect effect = Effect::none);

  // Stops the fade-in and sets both decks to volume 0 (muted) or 1 at once.
  void mute(bool muted);

  int slot() const { return slot_; }
  static int channelOf(int slot) {
    return slot == 1 ? Audio::kFirstMusicChannel : Audio::kFirstMusicChannel + 1;
  }
  int channel() const { return channelOf(slot_); }
  // Unset until the first track is asked for.
  const std::optional<std::string>& trackName() const { return trackName_; }
  bool isMuted() const { return isMuted_; }
  bool isFadingIn() const { return fadeIn_.isActive(); }

 private:
  void startTrack();

  Audio& audio_;
  Timers& timers_;
  int slot_ = 1;
  std::optional<SoundId> loaded_[2];
  std::optional<std::string> trackName_;
  bool isMuted_ = false;
  ScopedTimer fadeIn_;
};

}  // namespace hv
