/*
 * Connects the game's numbered channels to a SoundMixer that SDL's audio callback drains. open()
 * sets up the device and falls back to silent audio when it cannot; decode() then files each sound
 * either as PCM in memory or as a path to stream, and start() looks in the same two maps to play
 * it. The mixer is shared with the audio thread, so once the device is running each call into it
 * from this class, other than the callback's own, is made under Lock. Channels count from 1 here
 * and from 0 in the mixer.
 */
#include "platform/sdl/sdl_audio.h"

#include <SDL.h>

#include "platform/audio_silent.h"
#include "platform/log.h"
#include "platform/sdl/music_stream.h"
#include "platform/sdl/sound_decoder.h"

namespace hv {
namespace {

// At 48 kHz this is about 21 ms of sound for each callback.
constexpr int kBufferFrames = 1024;
// SDL numbers open devices from 1 (the one SDL_OpenAudio opens) and holds at most 16.
constexpr SDL_AudioDeviceID kMostOpenDevices = 16;

// An id without an open device reports stopped, while an open but paused one does not, so a paused
// player also counts as using the device.
bool anyDeviceOpen() {
  if (!SDL_WasInit(SDL_INIT_AUDIO)) return false;
  for (SDL_AudioDeviceID id = 1; id <= kMostOpenDevices; ++id) {
    if (SDL_GetAudioDeviceStatus(id) != SDL_AUDIO_STOPPED) return true;
  }
  return false;
}

}  // namespace

// Holds off the audio callback for its own lifetime, so early returns release the device too.
class SdlAudio::Lock {
 public:
  explicit Lock(SDL_AudioDeviceID device) : device_(device) { SDL_LockAudioDevice(device_); }
  ~Lock() { SDL_UnlockAudioDevice(device_); }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

 private:
  SDL_AudioDeviceID device_;
};

SdlAudio::SdlAudio(SoundResolver resolver, SDL_AudioDeviceID device, std::unique_ptr<SoundMixer> mixer)
    : Audio(std::move(resolver)), device_(device), mixer_(std::move(mixer)) {}

std::unique_ptr<Audio> SdlAudio::open(SoundResolver resolver) {
  if (anyDeviceOpen()) {
    log::line("Audio: the sound device is already in use by another player; playing silently");
    return std::make_unique<SilentAudio>(std::move(resolver));
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    log::line("Audio: no sound device ({}); playing silently", SDL_GetError());
    return std::make_unique<SilentAudio>(std::move(resolver));
  }
  auto mixer = std::make_unique<SoundMixer>(kChannelCount);
  SDL_AudioSpec want{};
  want.freq = SoundMixer::kRate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = kBufferFrames;
  want.callback = &SdlAudio::fill;
  // The callback gets the mixer's bare address. Moving the unique_ptr into the audio object later
  // leaves the mixer where it is, so the address stays valid.
  want.userdata = mixer.get();
  // No changes allowed: SDL converts our stereo at 48 kHz to whatever the device takes. The
  // device opens paused, so nothing is mixed before the audio object holds the mixer.
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (device == 0) {
    log::line("Audio: cannot open the sound device ({}); playing silently", SDL_GetError());
    // Balances the successful SDL_InitSubSystem above, as the destructor does for a device that
    // opened.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return std::make_unique<SilentAudio>(std::move(resolver));
  }
  std::unique_ptr<SdlAudio> audio(new SdlAudio(std::move(resolver), device, std::move(mixer)));
  SDL_PauseAudioDevice(device, 0);
  return audio;
}

// The body runs before the members are destroyed, so the callback has stopped by the time mixer_
// is freed.
SdlAudio::~SdlAudio() {
  SDL_CloseAudioDevice(device_);  // waits for the callback to return; no more calls after
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// A frame is two 16-bit samples, so a buffer of 4096 bytes asks for 1024 frames.
void SdlAudio::fill(void* mixer, Uint8* stream, int bytes) {
  static_cast<SoundMixer*>(mixer)->mix(reinterpret_cast<std::int16_t*>(stream),
                                       bytes / int(2 * sizeof(std::int16_t)));
}

// Streamed sounds are not counted, as only their paths are kept.
std::size_t SdlAudio::decodedBytes() const {
  std::size_t total = 0;
  for (const auto& [id, sound] : sounds_) total += sound->bytes();
  return total;
}

bool SdlAudio::mixerPlaying(int channel) const {
  Lock lock(device_);
  return mixer_->playing(channel - 1);
}

bool SdlAudio::mixerPaused(int channel) const {
  Lock lock(device_);
  return mixer_->paused(channel - 1);
}

float SdlAudio::mixerVolume(int channel) const {
  Lock lock(device_);
  return mixer_->volume(channel - 1);
}

// An .ogg file of at least kStreamFromMs is only probed and its path remembered; a shorter one, or
// one the probe rejects, falls through to whole decoding. The probe's reason is just logged, so
// `error` is set only when that decoding fails too.
std::optional<int> SdlAudio::decode(SoundId id, const std::filesystem::path& file, std::string& error) {
  if (file.extension() == ".ogg") {
    std::string why;
    if (auto info = MusicStream::probe(file, SoundMixer::kRate, why);
        info && info->lengthMs >= kStreamFromMs) {
      streamed_[static_cast<int>(id)] = file;
      return info->lengthMs;
    } else if (!info) {
      log::line("Audio: {} is decoded whole: {}", file.string(), why);
    }
  }
  auto decoded = decodeSoundFile(file);
  if (auto* why = std::get_if<std::string>(&decoded)) {
    error = std::move(*why);
    return std::nullopt;
  }
  auto sound = std::make_shared<const PcmSound>(std::move(std::get<PcmSound>(decoded)));
  // Frames to milliseconds: 72,000 frames at 48 kHz give 1500.
  const int lengthMs = static_cast<int>(sound->frames() * 1000 / SoundMixer::kRate);
  sounds_[static_cast<int>(id)] = std::move(sound);
  return lengthMs;
}

void SdlAudio::discard(SoundId id) {
  streamed_.erase(static_cast<int>(id));
  const auto it = sounds_.find(static_cast<int>(id));
  if (it == sounds_.end()) return;
  {
    // Voices playing this sound are halted before the map gives it up, and the inner scope ends
    // the lock before the erase.
    Lock lock(device_);
    mixer_->haltAll(*it->second);
  }
  sounds_.erase(it);  // freed here, outside the lock
}

// Streamed sounds are looked up first. An id found in neither map, or a file that no longer opens,
// returns false and leaves the channel untouched.
bool SdlAudio::start(int channel, SoundId id, int loops) {
  if (const auto streamed = streamed_.find(static_cast<int>(id)); streamed != streamed_.end()) {
    // Each start opens its own decoder, so plays of one file keep separate positions. This happens
    // before the lock is taken, so file access does not hold up the callback.
    std::shared_ptr<SoundStream> stream = MusicStream::open(streamed->second, loops);
    if (!stream) {
      log::line("Audio: cannot open {} to play it", streamed->second.string());
      return false;
    }
    Lock lock(device_);
    return mixer_->play(channel - 1, std::move(stream));
  }
  const auto it = sounds_.find(static_cast<int>(id));
  if (it == sounds_.end()) return false;
  Lock lock(device_);
  return mixer_->play(channel - 1, it->second, loops);
}

void SdlAudio::halt(int channel) {
  Lock lock(device_);
  mixer_->halt(channel - 1);
}

bool SdlAudio::playing(int channel) const {
  return mixerPlaying(channel);
}

// Under the lock the change falls between two mixed buffers, never in the middle of one.
void SdlAudio::setOutputVolume(int channel, float volume) {
  Lock lock(device_);
  mixer_->setVolume(channel - 1, volume);
}

void SdlAudio::pause(int channel) {
  Lock lock(device_);
  mixer_->pause(channel - 1);
}

void SdlAudio::resume(int channel) {
  Lock lock(device_);
  mixer_->resume(channel - 1);
}

}  // namespace hv
