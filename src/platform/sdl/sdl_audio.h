#pragma once
// Audio through SDL_mixer: 48 kHz, 16-bit stereo, 1024-frame buffer, 32 mixer channels. The
// mixer's reserved channels 0 and 1 are our music channels 31 and 32; our effect channels 1..30
// are the mixer's 2..31. Ogg Vorbis sounds longer than kStreamFromMs (the music) are streamed from
// their files (MusicStream) when the mixer runs at their rate; everything else is decoded whole.
#include <filesystem>
#include <memory>
#include <unordered_map>
#include <vector>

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
  void step(int ms) override;

 public:
  static constexpr int kStreamFromMs = 8000;
  // Whether the sound plays from its file as it is heard.
  bool isStreamed(SoundId id) const { return streamed_.count(static_cast<int>(id)) != 0; }

 private:
  explicit SdlAudio(SoundResolver resolver);
  std::unordered_map<int, Mix_Chunk*> chunks_;
  std::unordered_map<int, std::filesystem::path> streamed_;
  // The stream each channel plays, shared with the mixer's effect on that channel.
  std::unordered_map<int, std::shared_ptr<class MusicStream>> playingStreams_;
  std::vector<std::uint8_t> silence_;
  Mix_Chunk* silentLoop_ = nullptr;
  int mixerRate_ = 0;
  bool canStream_ = false;
};

}  // namespace hv
