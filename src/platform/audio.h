#pragma once
// Sound on 32 numbered channels: effects on 1 to 30, music on the reserved 31 and 32.
//
//   auto sound = audio.load("audio/pop.mp3");       // through the resource resolver
//   int channel = audio.playOnFreeChannel(*sound);  // 0 when every effect channel is busy
//   audio.setVolume(channel, 0.3f);
//   audio.fadeOut(31, 1000);                        // music: fade, then stop
//   audio.advance(frameMs);                         // once a frame: fades (and the silent clock)
//
// Fades run on the frame clock. A channel's volume (0..1) is its setting; a fade scales it by a
// gain that moves linearly, so setVolume during a fade changes what the fade scales and the fade
// goes on. A finished fade-out stops the channel and its gain returns to 1.
// Backends: SilentAudio (tests, and machines where audio cannot open) and SdlAudio.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace hv {

// Maps a logical sound name ("audio/pop.mp3") to the file the build made for it, if any.
using SoundResolver = std::function<std::optional<std::filesystem::path>(std::string_view logical)>;

enum class SoundId : int { none = 0 };

class Audio {
 public:
  static constexpr int kChannelCount = 32;
  static constexpr int kLastEffectChannel = 30;
  static constexpr int kFirstMusicChannel = 31;
  static constexpr int kLoopForever = -1;

  explicit Audio(SoundResolver resolver);
  virtual ~Audio() = default;
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  // Loads a sound by logical name; none, quietly, when the resolver knows no file for it, and
  // none with one log line naming the file when that file cannot be read.
  std::optional<SoundId> load(std::string_view logical);
  // Stops every channel playing the sound and frees it.
  void release(SoundId sound);
  // Length of one pass of the sound in milliseconds; 0 for an unknown id.
  int lengthMs(SoundId sound) const;

  // Plays on the given channel (1..32), replacing what plays there. loops: extra passes, or
  // kLoopForever. False for a bad channel or sound.
  bool play(int channel, SoundId sound, int loops = 0);
  // Plays on the lowest free effect channel (1..30) and returns it; 0 when none is free.
  int playOnFreeChannel(SoundId sound, int loops = 0);
  // Plays starting silent, rising to the channel's volume over ms.
  bool fadeIn(int channel, SoundId sound, int loops, int ms);

  // The lowest channel of all 32 that plays nothing (music channels included); 0 when none.
  int lowestFreeChannel() const;
  // Playing or paused.
  bool isChannelActive(int channel) const;
  // The logical name of the sound on an active channel; empty when the channel is free.
  std::string soundOn(int channel) const;

  void setVolume(int channel, float volume);
  float volume(int channel) const;
  // What the channel sounds at now: volume times fade gain, 0 while muted or free.
  float heardVolume(int channel) const;

  void stop(int channel);
  // Fades from the current level to silence over ms, then stops; nothing when the channel is free.
  void fadeOut(int channel, int ms);
  bool isFading(int channel) const;

  // Pauses every active channel (fades wait too); resume continues them.
  void pauseAll();
  void resumeAll();
  // Silences every channel at once without touching the channel volumes.
  void setMuted(bool muted);
  bool muted() const { return muted_; }

  // Moves fades (and, in the silent backend, playback) on by ms of the frame clock.
  void advance(int ms);

 protected:
  // Backend hooks. Channels are ours, 1..32; a backend maps them to its own.
  virtual std::optional<int> decode(SoundId id, const std::filesystem::path& file, std::string& error) = 0;
  virtual void discard(SoundId id) = 0;
  virtual bool start(int channel, SoundId id, int loops) = 0;
  virtual void halt(int channel) = 0;
  virtual bool playing(int channel) const = 0;
  virtual void setOutputVolume(int channel, float volume) = 0;
  virtual void pause(int channel) = 0;
  virtual void resume(int channel) = 0;
  // Called by advance after the fades; the silent backend moves its clock here.
  virtual void step(int ms) { (void)ms; }
  // The logical name a sound was loaded under; empty for an unknown id.
  std::string logicalName(SoundId sound) const;

 private:
  struct Fade {
    float from = 1;
    float to = 1;
    int elapsed = 0;
    int length = 0;
    bool stopAtEnd = false;
  };
  struct Channel {
    SoundId sound = SoundId::none;
    float volume = 1;
    float gain = 1;
    bool paused = false;
    std::optional<Fade> fade;
  };
  struct Loaded {
    std::string logical;
    int lengthMs = 0;
  };

  static bool validChannel(int channel);
  bool checkChannel(int channel, std::string_view operation) const;
  Channel& at(int channel) { return channels_[channel - 1]; }
  const Channel& at(int channel) const { return channels_[channel - 1]; }
  void applyVolume(int channel);
  bool startOn(int channel, SoundId sound, int loops, float gain);
  void stopChannel(int channel);

  SoundResolver resolver_;
  Channel channels_[kChannelCount];
  std::unordered_map<int, Loaded> sounds_;
  int nextSound_ = 1;
  bool muted_ = false;
};

}  // namespace hv
