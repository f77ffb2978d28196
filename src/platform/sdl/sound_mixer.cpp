/*
 * Adds up the sounds and streams of the numbered voices into one block of stereo. play() fills a
 * voice, mix() advances it and frees it when its sound or stream ends, and halt() frees it early.
 * A voice holds a sound or a stream, not both, and its gain outlasts either. The object does no
 * locking, so calls must not overlap.
 */
#include "platform/sdl/sound_mixer.h"

#include <algorithm>
#include <cmath>

namespace hv {

SoundMixer::SoundMixer(int voices) : voices_(static_cast<std::size_t>(std::max(voices, 0))) {}

bool SoundMixer::play(int voice, std::shared_ptr<const PcmSound> sound, int loops) {
  // Empty sounds must be kept out: with a length of 0, addSound() would make no headway, and an
  // endless loop count would hang it.
  if (!valid(voice) || !sound || sound->frames() <= 0 || sound->channels < 1 || sound->channels > 2)
    return false;
  Voice& v = voices_[voice];
  v.stream.reset();
  v.sound = std::move(sound);
  v.position = 0;
  v.loopsLeft = loops < 0 ? -1 : loops;
  v.paused = false;
  return true;
}

bool SoundMixer::play(int voice, std::shared_ptr<SoundStream> stream) {
  if (!valid(voice) || !stream) return false;
  Voice& v = voices_[voice];
  v.sound.reset();
  v.stream = std::move(stream);
  v.position = 0;
  v.loopsLeft = 0;
  v.paused = false;
  return true;
}

void SoundMixer::halt(int voice) {
  if (!valid(voice)) return;
  Voice& v = voices_[voice];
  v.sound.reset();
  v.stream.reset();
  v.paused = false;
}

void SoundMixer::haltAll(const PcmSound& sound) {
  for (int voice = 0; voice < static_cast<int>(voices_.size()); ++voice) {
    // Matches by address, so another copy of the same samples plays on.
    if (voices_[voice].sound.get() == &sound) halt(voice);
  }
}

bool SoundMixer::playing(int voice) const {
  return valid(voice) && voices_[voice].active();
}

void SoundMixer::setVolume(int voice, float volume) {
  if (!valid(voice)) return;
  const float clamped = volume >= 0.0f ? std::min(volume, 1.0f) : 0.0f;  // NaN too
  // Half volume is stored as 16384. At full volume, 32768, the product with a 16-bit sample still
  // fits in 32 bits.
  voices_[voice].gain = static_cast<std::int32_t>(std::lround(clamped * 32768.0f));
}

void SoundMixer::pause(int voice) {
  if (playing(voice)) voices_[voice].paused = true;
}

void SoundMixer::resume(int voice) {
  if (valid(voice)) voices_[voice].paused = false;
}

bool SoundMixer::paused(int voice) const {
  return playing(voice) && voices_[voice].paused;
}

void SoundMixer::addSound(Voice& v, std::int32_t* sum, int frames) {
  const PcmSound& s = *v.sound;
  const long long length = s.frames();
  const std::int16_t* samples = s.samples.data();
  const std::int32_t gain = v.gain;
  int done = 0;
  while (done < frames) {
    // Takes what the block still needs or what the pass has left, whichever is less. With 100
    // frames of sound, 2 extra passes and a block of 250, the steps are 100, 100 and 50.
    const int n = static_cast<int>(std::min<long long>(frames - done, length - v.position));
    std::int32_t* out = sum + 2 * done;
    if (s.channels == 1) {
      const std::int16_t* in = samples + v.position;
      for (int i = 0; i < n; ++i) {
        const std::int32_t x = (in[i] * gain) >> 15;
        out[2 * i] += x;
        out[2 * i + 1] += x;
      }
    } else {
      const std::int16_t* in = samples + 2 * v.position;
      for (int i = 0; i < 2 * n; ++i) out[i] += (in[i] * gain) >> 15;
    }
    done += n;
    v.position += n;
    if (v.position < length) continue;
    // The end of a pass: the next one, or the voice is free from here on.
    v.position = 0;
    if (v.loopsLeft == 0) {
      // `s` refers to the sound and may dangle after this, so the function returns at once.
      v.sound.reset();
      return;
    }
    if (v.loopsLeft > 0) --v.loopsLeft;
  }
}

void SoundMixer::addStream(Voice& v, std::int32_t* sum, int frames) {
  streamBuffer_.resize(static_cast<std::size_t>(frames) * 2);
  v.stream->fill(streamBuffer_.data(), frames);
  const std::int32_t gain = v.gain;
  for (int i = 0; i < 2 * frames; ++i) sum[i] += (streamBuffer_[i] * gain) >> 15;
  // Asked after fill(), so the stream's last piece is still heard.
  if (v.stream->finished()) v.stream.reset();
}

void SoundMixer::mix(std::int16_t* out, int frames) {
  if (frames <= 0) return;
  sum_.assign(static_cast<std::size_t>(frames) * 2, 0);
  for (Voice& v : voices_) {
    // A paused voice is not advanced, so it resumes where it stopped.
    if (!v.active() || v.paused) continue;
    if (v.sound) {
      addSound(v, sum_.data(), frames);
    } else {
      addStream(v, sum_.data(), frames);
    }
  }
  for (std::size_t i = 0; i < sum_.size(); ++i) {
    // Limiting waits until all voices are in: 30000 + 20000 - 25000 gives 25000, where limiting at
    // each step would give 7767.
    out[i] = static_cast<std::int16_t>(std::clamp<std::int32_t>(sum_[i], -32768, 32767));
  }
}

}  // namespace hv
