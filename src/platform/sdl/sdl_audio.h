#pragma once
// Audio through SDL_mixer: 48 kHz, 16-bit stereo, 1024-frame buffer, 32 mixer channels. The
// mixer's reserved channels 0 and 1 are our music channels 31 and 32; our effect channels 1..30
// are the mixer's 2..31.
#include <memory>
#include <unordered_map>

#include "platform/audio.h"

struct Mix_Chunk;

namespace hv {

class SdlAudio final : public Audio {
 public:
  // SdlAudio when the sound device opens, else SilentAudio (one log line says why), so the game
  // runs the same on a machine without sound. Only one SdlAudio may be open at a time.
  static std::unique_ptr<Audio> open(SoundResolver resolver);
  ~SdlAudio() override;

  // The mixer's channel for one of ours.
  static int mixerChannel(int channel) { return channel >= kFirstMusicChannel ? channel - 31 : channel + 1; }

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
  explicit SdlAudio(SoundResolver resolver) : Audio(std::move(resolver)) {}
  std::unordered_map<int, Mix_Chunk*> chunks_;
};

}  // namespace hv
