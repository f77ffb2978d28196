// A level played through as the player sees it: the whole application (particles, sounds off,
// popups) on the offscreen video driver with the window's renderer (GL on llvmpipe here), the
// greedy autoplayer's chains dragged through the touch path, and some frames after the level end
// so its popup and capture are in. Each frame's update and drawing are timed apart and reported in
// percent of the 16.7 ms frame: median, 95th percentile and worst, plus how many frames went over;
// the update also in the main thread's processor time (update_cpu_*), which a busy machine does not
// inflate.
//
//   harvora_bench --benchmark_filter=PlayLevel             (taskset -c 0,1 for a two-core player)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/app_context.h"
#include "autoplay/autoplay_strategy.h"
#include "frame_figures.h"
#include "game/game_scene.h"
#include "level_app.h"
#include "platform/sdl/sdl_renderer.h"
#include "touches.h"

namespace hv {
namespace {
// Frames played on after the level ends: the finale's last points, the popup growing in, the capture.
constexpr int kFramesAfterEnd = 300;
constexpr long long kFrameLimit = 20'000;

void BM_PlayLevel(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const int levelNumber = int(state.range(0));
  for (auto _ : state) {
    const auto started = std::chrono::steady_clock::now();
    // As the game starts: the sheets decode while the application sets itself up.
    bench::LevelApp level(levelNumber);
    if (!level.opened()) {
      state.SkipWithError("the offscreen video driver did not start");
      return;
    }
    AppContext& app = level.app();
    SdlRenderer& renderer = level.renderer();
    Runtime& runtime = level.runtime();
    // A player's game shows the launch picture and the splash while the sheets go into their
    // textures, a few strips a frame; so does this, with an empty stage, before the level opens.
    int launchFrames = 0;
    while (renderer.preparingSheets() && launchFrames < kFrameLimit) {
      level.drawFrame();
      ++launchFrames;
    }
    app.start();
    runtime.sendSystemEvent(SystemEvent::Start);

    std::vector<double> update, draw, updateCpu;
    AutoplayStrategy strategy;
    std::deque<TouchEvent> touches;
    long long endFrame = -1, winFrame = -1;
    bool firstDrawn = false;
    double firstFrameMs = 0;
    while (runtime.frameCount() < kFrameLimit) {
      auto* scene = dynamic_cast<GameScene*>(runtime.scenes().current());
      if (scene && endFrame < 0) {
        const GameState& s = scene->state;
        if (s.winKept && winFrame < 0) winFrame = runtime.frameCount();
        if (s.levelEnd != LevelEnd::None) {
          endFrame = runtime.frameCount();
        } else if (touches.empty() && s.sceneState == SceneState::Playing && s.chain.empty()) {
          touches = bench::chainTouches(*scene, strategy.choose(scene->board, s.objective).cells);
        }
      }
      if (endFrame >= 0 && runtime.frameCount() >= endFrame + kFramesAfterEnd) break;
      if (!touches.empty()) {
        runtime.queueTouch(touches.front());
        touches.pop_front();
      }
      const auto t0 = std::chrono::steady_clock::now();
      const double cpu0 = bench::threadCpuMs();
      runtime.update();
      updateCpu.push_back(bench::threadCpuMs() - cpu0);
      const auto t1 = std::chrono::steady_clock::now();
      level.drawFrame();
      const auto t2 = std::chrono::steady_clock::now();
      if (!firstDrawn) {
        firstDrawn = true;
        firstFrameMs = std::chrono::duration<double, std::milli>(t2 - started).count();
      }
      update.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
      draw.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    if (endFrame < 0) state.SkipWithError("the level did not end within the frame limit");
    state.counters["frames"] = double(update.size());
    state.counters["level_end_frame"] = double(endFrame);
    state.counters["first_frame_ms"] = firstFrameMs;
    state.counters["launch_frames"] = launchFrames;
    // The frames that keep the win and end the level (the capture, the popup, the saves) are
    // the ones found here on the frame before the one that saw them; the next frame's drawing
    // draws the popup for the first time.
    const auto pctAt = [](const std::vector<double>& ms, long long at) {
      return at >= 0 && at < (long long)ms.size() ? ms[std::size_t(at)] / bench::kFrameMs * 100 : 0.0;
    };
    state.counters["win_update_pct"] = pctAt(update, winFrame - 1);
    state.counters["level_end_update_pct"] = pctAt(update, endFrame - 1);
    state.counters["level_end_draw_pct"] = std::max(pctAt(draw, endFrame - 1), pctAt(draw, endFrame));
    // The level's first frames: the scene change (two frames) and the board's first drawing.
    state.counters["level_start_draw_pct"] = std::max({pctAt(draw, 0), pctAt(draw, 1), pctAt(draw, 2)});
    bench::reportSpread(state, "update", update);
    // The update's own work, without the waits a loaded machine adds to the wall clock.
    bench::reportSpread(state, "update_cpu", updateCpu);
    bench::reportSpread(state, "draw", draw);
    state.counters["peak_rss_mb"] = bench::peakRssMb();
  }
}
// Level 6: a plain board with particles; level 18: Rororos buried under the pieces.
// Levels without a tutorial: the benchmark's finger chooses every chain.
BENCHMARK(BM_PlayLevel)->Arg(7)->Arg(18)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
}  // namespace hv
