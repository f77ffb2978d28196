#pragma once
// The game's own mixer: numbered voices of 16-bit PCM (mono or stereo, at the mixer's rate) and
// streams, added into interleaved 16-bit stereo. It knows no sound device; SdlAudio calls mix()
// from the device's callback and holds the device's lock around every other call.
//
//   SoundMixer mixer(32);
//   mixer.play(3, pop, 0);         // one pass; loops: extra passes, or -1 for ever
//   mixer.setVolume(3, 0.5f);
//   mixer.mix(out, 1024);          // 1024 frames of left, right
#include <cstdint>
#include <memory>
#include <vector>

namespace hv {

// A decoded sound at the mixer's rate: interleaved samples, 1 or 2 channels.
struct PcmSound {
  std::vector<std::int16_t> samples;
  int channels = 1;
  long long frames() const { return channels > 0 ? static_cast<long long>(samples.size()) / channels : 0; }
  std::size_t bytes() const { return samples.size() * sizeof(std::int16_t); }
};

// Sound made as it is heard (the music, from its file). Runs on the mixer's thread.
class SoundStream {
 public:
  virtual ~SoundStream() = default;
  // Writes `frames` frames of interleaved 16-bit stereo; silence once it has finished.
  virtual void fill(std::int16_t* stereo, int frames) = 0;
  // Nothing more will be heard.
  virtual bool finished() const = 0;
};

class SoundMixer {
 public:
  static constexpr int kRate = 48000;

  explicit SoundMixer(int voices);

  // Replaces what the voice plays. False for a bad voice or an empty sound.
  bool play(int voice, std::shared_ptr<const PcmSound> sound, int loops);
  bool play(int voice, std::shared_ptr<SoundStream> stream);
  void halt(int voice);
  // Stops every voice playing the sound.
  void haltAll(const PcmSound& sound);
  // Playing or paused.
  bool playing(int voice) const;
  // 0..1; a voice keeps its volume from one sound to the next.
  void setVolume(int voice, float volume);
  float volume(int voice) const { return valid(voice) ? float(voices_[voice].gain) / 32768.0f : 0.0f; }
  void pause(int voice);
  void resume(int voice);
  bool paused(int voice) const;

  // Writes `frames` frames of interleaved stereo: every playing voice added, held at the 16-bit limits.
  void mix(std::int16_t* out, int frames);

 private:
  struct Voice {
    std::shared_ptr<const PcmSound> sound;
    std::shared_ptr<SoundStream> stream;
    long long position = 0;  // frames into the current pass
    int loopsLeft = 0;
    std::int32_t gain = 32768;  // volume in 1/32768
    bool paused = false;
    bool active() const { return sound || stream; }
  };
  bool valid(int voice) const { return voice >= 0 && voice < static_cast<int>(voices_.size()); }
  void addSound(Voice& v, std::int32_t* sum, int frames);
  void addStream(Voice& v, std::int32_t* sum, int frames);

  std::vector<Voice> voices_;
  std::vector<std::int32_t> sum_;
  std::vector<std::int16_t> streamBuffer_;
};

}  // namespace hv
