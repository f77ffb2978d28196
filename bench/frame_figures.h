#pragma once
// What the whole-application benchmarks share: a scratch data folder, the spread of frame times
// as counters in percent of the frame, and waiting for the GPU to finish a frame.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace hv::bench {

constexpr double kFrameMs = 1000.0 / 60.0;

// A data folder of its own for one play-through, removed afterwards.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::random_device device;
    path_ = std::filesystem::temp_directory_path() / fmt::format("harvora-bench-{:08x}", device());
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The calling thread's own processor time in ms: unlike the wall clock it does not count the time
// the thread waited while other processes ran, so on a shared machine it shows the work itself.
inline double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// The process's peak resident memory so far, in MB: run one benchmark per process.
inline double peakRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;
}

inline double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::size_t(std::clamp(p, 0.0, 1.0) * double(values.size() - 1) + 0.5)];
}

// NAME_median_pct, NAME_p95_pct, NAME_max_pct, NAME_max_at_frame and NAME_over_budget.
inline void reportSpread(benchmark::State& state, const std::string& name, const std::vector<double>& ms) {
  state.counters[name + "_median_pct"] = percentile(ms, 0.5) / kFrameMs * 100;
  state.counters[name + "_p95_pct"] = percentile(ms, 0.95) / kFrameMs * 100;
  state.counters[name + "_max_pct"] = percentile(ms, 1.0) / kFrameMs * 100;
  state.counters[name + "_max_at_frame"] = double(std::max_element(ms.begin(), ms.end()) - ms.begin());
  state.counters[name + "_over_budget"] =
      double(std::count_if(ms.begin(), ms.end(), [](double v) { return v > kFrameMs; }));
}

// Waits until the GPU (llvmpipe's threads) has drawn the frame, as showing it would.
inline void finishFrame(SDL_Renderer* renderer) {
  SDL_Rect pixel{0, 0, 1, 1};
  Uint32 value = 0;
  SDL_RenderReadPixels(renderer, &pixel, SDL_PIXELFORMAT_RGBA32, &value, 4);
  benchmark::DoNotOptimize(value);
}

}  // namespace hv::bench
