#pragma once
// Audio that makes no sound but keeps exact channel state on the frame clock: a channel is busy
// for as long as its sound would play (lengths read from the file headers), so tests and
// machines without a sound device see the same channels as a player would.
#include <string>
#include <vector>

#include "platform/audio.h"

namespace hv {

class SilentAudio final : public Audio {
 public:
  explicit SilentAudio(SoundResolver resolver) : Audio(std::move(resolver)) {}

  struct Play {
    int channel;
    std::string logical;
    int loops;
  };
  // Every play started, oldest first (for tests).
  const std::vector<Play>& plays() const { return plays_; }
  // Milliseconds the channel has played of its current sound; 0 when free.
  long long positionMs(int channel) const;

 protected:
  std::optional<int> decode(SoundId id, const std::filesystem::path& file, std::string& error) override;
  void discard(SoundId id) override;
  bool start(int channel, SoundId id, int loops) override;
  void halt(int channel) override;
  bool playing(int channel) const override;
  void setOutputVolume(int, float) override {}
  void pause(int channel) override;
  void resume(int channel) override;
  void step(int ms) override;

 private:
  struct Voice {
    bool active = false;
    bool paused = false;
    long long position = 0;
    long long total = 0;  // -1: loops for ever
  };
  Voice voices_[kChannelCount];
  std::vector<Play> plays_;
};

}  // namespace hv
