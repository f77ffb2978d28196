/*
 * Keeps the state of the numbered channels and drives a backend through virtual hooks. Loading
 * registers a decoded sound under an id; playing goes through startOn(), which replaces what the
 * channel had, and stopping goes through stopChannel(), which puts fade, pause and gain back to
 * rest. Loudness reaches the backend as volume times gain, or 0 while muted, so each of these can
 * change without losing the others. advance() must be called regularly for fades to move.
 */
#include "platform/audio.h"

#include <algorithm>

#include "platform/log.h"

namespace hv {
namespace {

float clampVolume(float volume) {
  if (!(volume >= 0.0f)) return 0.0f;  // NaN too
  return std::min(volume, 1.0f);
}

}  // namespace

Audio::Audio(SoundResolver resolver) : resolver_(std::move(resolver)) {}

bool Audio::validChannel(int channel) {
  return channel >= 1 && channel <= kChannelCount;
}

bool Audio::checkChannel(int channel, std::string_view operation) const {
  if (validChannel(channel)) return true;
  log::line("Audio: {} on channel {}, but channels are numbered 1 to {}", operation, channel, kChannelCount);
  return false;
}

std::optional<SoundId> Audio::load(std::string_view logical) {
  const auto file = resolver_ ? resolver_(logical) : std::nullopt;
  if (!file) return std::nullopt;
  // The id is used up only when decoding succeeds, so a failed load leaves it for the next sound.
  // Names are not cached: loading one twice gives two ids.
  const auto id = static_cast<SoundId>(nextSound_);
  std::string error;
  const auto length = decode(id, *file, error);
  if (!length) {
    log::line("Audio: cannot load sound {} from {}: {}", logical, file->string(), error);
    return std::nullopt;
  }
  ++nextSound_;
  sounds_[static_cast<int>(id)] = Loaded{std::string(logical), *length};
  return id;
}

void Audio::release(SoundId sound) {
  if (!sounds_.contains(static_cast<int>(sound))) return;
  for (int channel = 1; channel <= kChannelCount; ++channel) {
    // Also clears channels where the sound has already run out, as they still hold its id.
    // Stopping comes first so that no channel uses the sound when the backend discards it.
    if (at(channel).sound == sound) stopChannel(channel);
  }
  discard(sound);
  sounds_.erase(static_cast<int>(sound));
}

int Audio::lengthMs(SoundId sound) const {
  const auto it = sounds_.find(static_cast<int>(sound));
  return it == sounds_.end() ? 0 : it->second.lengthMs;
}

std::string Audio::logicalName(SoundId sound) const {
  const auto it = sounds_.find(static_cast<int>(sound));
  return it == sounds_.end() ? std::string() : it->second.logical;
}

bool Audio::startOn(int channel, SoundId sound, int loops, float gain) {
  // Bad arguments are refused before anything is stopped, so the current sound plays on. If the
  // backend refuses later, that sound is already gone.
  if (!checkChannel(channel, "play")) return false;
  if (!sounds_.contains(static_cast<int>(sound))) return false;
  if (isChannelActive(channel)) stopChannel(channel);
  Channel& c = at(channel);
  c.gain = gain;
  c.fade.reset();
  c.paused = false;
  applyVolume(channel);  // before the first sample is mixed
  if (!start(channel, sound, loops < 0 ? kLoopForever : loops)) {
    c.gain = 1;
    return false;
  }
  c.sound = sound;
  return true;
}

bool Audio::play(int channel, SoundId sound, int loops) {
  return startOn(channel, sound, loops, 1.0f);
}

int Audio::playOnFreeChannel(SoundId sound, int loops) {
  for (int channel = 1; channel <= kLastEffectChannel; ++channel) {
    // Takes the first free channel only: if the start fails there, the result is 0 and no other
    // channel is tried.
    if (!isChannelActive(channel)) return play(channel, sound, loops) ? channel : 0;
  }
  return 0;
}

bool Audio::fadeIn(int channel, SoundId sound, int loops, int ms) {
  if (ms <= 0) return play(channel, sound, loops);
  if (!startOn(channel, sound, loops, 0.0f)) return false;
  at(channel).fade = Fade{.from = 0, .to = 1, .elapsed = 0, .length = ms, .stopAtEnd = false};
  return true;
}

int Audio::lowestFreeChannel() const {
  for (int channel = 1; channel <= kChannelCount; ++channel) {
    if (!isChannelActive(channel)) return channel;
  }
  return 0;
}

// A sound that ends by itself leaves its id on the channel, so the backend has to be asked as
// well. The range check comes first because at() does not check.
bool Audio::isChannelActive(int channel) const {
  return validChannel(channel) && at(channel).sound != SoundId::none && playing(channel);
}

std::string Audio::soundOn(int channel) const {
  return isChannelActive(channel) ? logicalName(at(channel).sound) : std::string();
}

void Audio::setVolume(int channel, float volume) {
  if (!checkChannel(channel, "setVolume")) return;
  at(channel).volume = clampVolume(volume);
  applyVolume(channel);
}

float Audio::volume(int channel) const {
  return validChannel(channel) ? at(channel).volume : 0.0f;
}

float Audio::heardVolume(int channel) const {
  if (muted_ || !isChannelActive(channel)) return 0.0f;
  return at(channel).volume * at(channel).gain;
}

void Audio::applyVolume(int channel) {
  const Channel& c = at(channel);
  setOutputVolume(channel, muted_ ? 0.0f : c.volume * c.gain);
}

void Audio::stopChannel(int channel) {
  Channel& c = at(channel);
  halt(channel);
  c.sound = SoundId::none;
  c.fade.reset();
  c.paused = false;
  c.gain = 1;
  applyVolume(channel);
}

void Audio::stop(int channel) {
  if (!checkChannel(channel, "stop")) return;
  stopChannel(channel);
}

void Audio::fadeOut(int channel, int ms) {
  if (!checkChannel(channel, "fadeOut") || !isChannelActive(channel)) return;
  if (ms <= 0) {
    stopChannel(channel);
    return;
  }
  Channel& c = at(channel);
  // Starts at the current gain, so cutting short a fade-in that has reached 0.3 falls from 0.3
  // without a jump.
  c.fade = Fade{.from = c.gain, .to = 0, .elapsed = 0, .length = ms, .stopAtEnd = true};
}

bool Audio::isFading(int channel) const {
  return isChannelActive(channel) && at(channel).fade.has_value();
}

void Audio::pauseAll() {
  for (int channel = 1; channel <= kChannelCount; ++channel) {
    if (isChannelActive(channel) && !at(channel).paused) {
      pause(channel);
      // The flag marks just the channels paused here, so resumeAll() leaves the others alone.
      at(channel).paused = true;
    }
  }
}

void Audio::resumeAll() {
  for (int channel = 1; channel <= kChannelCount; ++channel) {
    if (at(channel).paused) {
      resume(channel);
      at(channel).paused = false;
    }
  }
}

void Audio::setMuted(bool muted) {
  muted_ = muted;
  for (int channel = 1; channel <= kChannelCount; ++channel) applyVolume(channel);
}

void Audio::advance(int ms) {
  if (ms > 0) {
    for (int channel = 1; channel <= kChannelCount; ++channel) {
      Channel& c = at(channel);
      if (!c.fade || c.paused) continue;
      // The sound ran out before its fade did, so the fade is dropped and the gain put back.
      if (!isChannelActive(channel)) {
        c.fade.reset();
        c.gain = 1;
        continue;
      }
      Fade& f = *c.fade;
      f.elapsed = std::min(f.length, f.elapsed + ms);
      // A fade from 1 to 0 over 1000 ms has gain 0.75 after 250 ms.
      c.gain = f.from + (f.to - f.from) * static_cast<float>(f.elapsed) / static_cast<float>(f.length);
      if (f.elapsed < f.length) {
        applyVolume(channel);
      } else if (f.stopAtEnd) {
        stopChannel(channel);
      } else {
        c.gain = f.to;
        c.fade.reset();
        applyVolume(channel);
      }
    }
  }
  step(std::max(ms, 0));
}

}  // namespace hv
