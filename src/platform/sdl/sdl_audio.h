#pragma once
// Audio on SDL's sound device with the game's own mixer (SoundMixer): 48 kHz, 16-bit stereo,
// 1024-frame buffers, SDL converting to whatever the device takes. Voice N-1 of the mixer is our
// channel N; 31 and 32 are the music decks, which playOnFreeChannel never picks. Effects are
// decoded whole, keeping their channel count (sound_decoder.h); Ogg Vorbis sounds of
// kStreamFromMs or longer at the mixer's rate (the music) are streamed from their files.
#include <SDL_audio.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <unordered_map>

#include "platform/audio.h"
#include "platform/sdl/sound_mixer.h"

namespace hv {

class SdlAudio final : public Audio {
 public:
  // SdlAudio when the sound device opens, else SilentAudio (one log line says why), so the game
  // runs the same on a machine without sound. Only one SdlAudio may be open at a time.
  static std::unique_ptr<Audio> open(SoundResolver resolver);
  ~SdlAudio() override;

  static constexpr int kStreamFromMs = 8000;
  // Whether the sound plays from its file as it is heard.
  bool isStreamed(SoundId id) const { return streamed_.count(static_cast<int>(id)) != 0; }
  // The bytes of decoded sound held for the loaded effects.
  std::size_t decodedBytes() const;
  // What the mixer does on one of our channels (1..32), asked under the device's lock.
  bool mixerPlaying(int channel) const;
  bool mixerPaused(int channel) const;
  float mixerVolume(int channel) const;

 protected:
  std::optional<int> decode(SoundId id, const std::filesystem::path& file, std::string& error) override;
  void discard(SoundId id) override;
  bool start(int channel, SoundId id, int loops) override;
  void halt(int channel) override;
  bool playing(int channel) const override;
  void setOutputVolume(int channel, float volume) override;
  void pause(int channel) override;
  void resume(int channel) override;

 private:
  SdlAudio(SoundResolver resolver, SDL_AudioDeviceID device, std::unique_ptr<SoundMixer> mixer);
  static void fill(void* mixer, Uint8* stream, int bytes);
  // Holds the device's lock for one change of the mixer's state.
  class Lock;

  SDL_AudioDeviceID device_ = 0;
  // The device's callback mixes with it; it goes after the device has closed.
  std::unique_ptr<SoundMixer> mixer_;
  std::unordered_map<int, std::shared_ptr<const PcmSound>> sounds_;
  std::unordered_map<int, std::filesystem::path> streamed_;
};

}  // namespace hv
