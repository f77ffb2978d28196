/*
 * Stands in for a sound device by counting milliseconds per channel. start() works out how long a
 * sound and its repeats last, step() adds the time passed, and a voice that reaches its total is
 * cleared and so reads as free. The hooks index voices directly, as Audio checks the channel
 * number before calling them.
 */
#include "platform/audio_silent.h"

#include <variant>

#include "platform/audio_sound_length.h"

namespace hv {

long long SilentAudio::positionMs(int channel) const {
  if (channel < 1 || channel > kChannelCount || !voices_[channel - 1].active) return 0;
  return voices_[channel - 1].position;
}

std::optional<int> SilentAudio::decode(SoundId, const std::filesystem::path& file, std::string& error) {
  auto length = soundLengthMs(file);
  if (auto* text = std::get_if<std::string>(&length)) {
    error = *text;
    return std::nullopt;
  }
  return std::get<int>(length);
}

void SilentAudio::discard(SoundId) {}

bool SilentAudio::start(int channel, SoundId id, int loops) {
  const long long once = lengthMs(id);
  Voice& v = voices_[channel - 1];
  // A 500 ms sound with 2 extra passes lasts 500 * 3 = 1500 ms. The product is widened so that
  // large loop counts do not overflow an int.
  v = Voice{.active = true,
            .paused = false,
            .position = 0,
            .total = loops == kLoopForever ? -1 : once * (static_cast<long long>(loops) + 1)};
  if (v.total == 0) v.active = false;  // a sound of no length is over as soon as it starts
  plays_.push_back(Play{channel, logicalName(id), loops});
  return true;
}

void SilentAudio::halt(int channel) {
  voices_[channel - 1] = Voice{};
}

bool SilentAudio::playing(int channel) const {
  return voices_[channel - 1].active;
}

void SilentAudio::pause(int channel) {
  voices_[channel - 1].paused = true;
}

void SilentAudio::resume(int channel) {
  voices_[channel - 1].paused = false;
}

void SilentAudio::step(int ms) {
  for (Voice& v : voices_) {
    if (!v.active || v.paused) continue;
    v.position += ms;
    if (v.total >= 0 && v.position >= v.total) v = Voice{};
  }
}

}  // namespace hv
