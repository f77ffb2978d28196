#include "player/background_music.h"

#include <algorithm>

namespace hv {

MusicManager::~MusicManager() {
  for (int s = 1; s <= 2; ++s) {
    if (auto& sound = loaded_[s - 1]) audio_.release(*sound);
  }
}

void MusicManager::setMusicTrack(std::string_view track, Effect effect) {
  // The map asking for the music that already plays keeps it running.
  if (trackName_ && *trackName_ == track) return;
  trackName_ = std::string(track);
  if (effect == Effect::crossfade) {
    audio_.fadeOut(channel(), kCrossfadeOutMs);
    slot_ = slot_ == 1 ? 2 : 1;
    audio_.stop(channel());
  }
  startTrack();
}

void MusicManager::startTrack() {
  const int ch = channel();
  if (auto& sound = loaded_[slot_ - 1]) {
    audio_.stop(ch);
    audio_.release(*sound);
    sound.reset();
  }
  fadeIn_.cancel();
  if (*trackName_ == silence) return;

  loaded_[slot_ - 1] = audio_.load(*trackName_);
  audio_.setVolume(ch, 0);
  if (!loaded_[slot_ - 1]) return;  // no file for it: this deck stays silent
  audio_.play(ch, *loaded_[slot_ - 1], Audio::kLoopForever);
  if (isMuted_) return;
  // Twenty steps of 0.05, the last one landing on exactly 1: about two seconds to full volume.
  fadeIn_ = timers_.every(kFadeInStepMs, [this, ch](int count) {
    const float volume = std::min(1.0f, float(count) * kFadeInStep);
    if (volume >= 1.0f - kFadeInStep / 2) {
      audio_.setVolume(ch, 1.0f);
      fadeIn_.cancel();
    } else {
      audio_.setVolume(ch, volume);
    }
  });
}

void MusicManager::mute(bool muted) {
  isMuted_ = muted;
  fadeIn_.cancel();
  const float volume = muted ? 0.0f : 1.0f;
  audio_.setVolume(channelOf(1), volume);
  audio_.setVolume(channelOf(2), volume);
}

}  // namespace hv
