// One buffer of the sound device's callback (1024 frames): every voice busy with a looping effect
// (mono and stereo), or the two music decks streaming. The buffer lasts 21.3 ms; the counter
// `buffer_pct` is the share of it the mixing takes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <vector>

#include "platform/sdl/music_stream.h"
#include "platform/sdl/sound_mixer.h"

namespace hv {
namespace {

constexpr int kFrames = 1024;
constexpr double kBufferNs = 1e9 * kFrames / SoundMixer::kRate;

// Mixes buffers for as long as the benchmark asks, timing the loop itself, so the counters hold
// plain values: microseconds per buffer and that in percent of the buffer's own length.
void mixBuffers(benchmark::State& state, SoundMixer& mixer) {
  std::vector<std::int16_t> out(kFrames * 2);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    mixer.mix(out.data(), kFrames);
    benchmark::DoNotOptimize(out.data());
  }
  if (state.iterations() == 0) return;
  const double ns =
      std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
      double(state.iterations());
  state.counters["buffer_us"] = ns / 1000.0;
  state.counters["buffer_pct"] = ns / kBufferNs * 100.0;
}

void BM_MixEffects(benchmark::State& state) {
  const int voices = static_cast<int>(state.range(0));
  SoundMixer mixer(voices);
  auto mono = std::make_shared<PcmSound>();
  auto stereo = std::make_shared<PcmSound>();
  stereo->channels = 2;
  for (int i = 0; i < 24000; ++i) {
    mono->samples.push_back(static_cast<std::int16_t>((i * 97) % 20000 - 10000));
    stereo->samples.push_back(static_cast<std::int16_t>((i * 89) % 20000 - 10000));
    stereo->samples.push_back(static_cast<std::int16_t>((i * 83) % 20000 - 10000));
  }
  for (int v = 0; v < voices; ++v) {
    mixer.play(v, v % 2 ? std::shared_ptr<const PcmSound>(stereo) : mono, -1);
    mixer.setVolume(v, 0.7f);
  }
  mixBuffers(state, mixer);
}
BENCHMARK(BM_MixEffects)->Arg(1)->Arg(32);

void BM_MixMusicDecks(benchmark::State& state) {
  const auto music = std::filesystem::path(HARVORA_BUILD_DIR) / "res" / "audio" / "game_music.ogg";
  SoundMixer mixer(2);
  for (int deck = 0; deck < 2; ++deck) {
    std::shared_ptr<SoundStream> stream = MusicStream::open(music, -1);
    if (!stream) {
      state.SkipWithError("the music is not built");
      return;
    }
    mixer.play(deck, std::move(stream));
  }
  mixBuffers(state, mixer);
}
BENCHMARK(BM_MixMusicDecks);

}  // namespace
}  // namespace hv
