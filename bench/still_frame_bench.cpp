// One moment of a level drawn again and again, nothing updated in between: the drawing's cost
// alone, the same work every frame. On a shared machine the fastest frames are the ones nothing
// else interrupted, so besides the median this reports the minimum and the 10th percentile, which
// compare two builds far more steadily than a play-through's median and p95 do.
//
//   harvora_bench --benchmark_filter=DrawStill          (taskset -c 0,1 for a two-core player)
//
// DrawStillLevelComplete draws the level-complete popup over the level's end the same way.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "app/app_context.h"
#include "frame_figures.h"
#include "game/game_scene.h"
#include "level_app.h"

namespace hv {
namespace {
// Frames played before the still: the level's opening (its objective popup) is over by then.
constexpr int kSettleFrames = 400;
constexpr int kWarmFrames = 30;
constexpr int kStillFrames = 600;
// Frames from the level's end to the still of its popup: it has come in and counted the score up.
constexpr int kEndFrames = 420;

// The still of a level's opening play, or (`atEnd`) of its level-complete popup once it has come in
// and the score has counted up.
void drawStill(benchmark::State& state, bool atEnd) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const int levelNumber = int(state.range(0));
  for (auto _ : state) {
    bench::LevelApp level(levelNumber);
    if (!level.opened()) {
      state.SkipWithError("the offscreen video driver did not start");
      return;
    }
    AppContext& app = level.app();
    Runtime& runtime = level.runtime();
    app.start();
    runtime.sendSystemEvent(SystemEvent::Start);
    // Frames that are not drawn cannot wait for the worker: the runtime hears which are.
    for (int i = 0; i < kSettleFrames; ++i) {
      const bool drawn = i >= kSettleFrames - kWarmFrames;
      runtime.setDrawing(drawn);
      runtime.update();
      if (drawn) level.drawFrame();
    }
    if (atEnd) {
      auto* game = dynamic_cast<GameScene*>(runtime.scenes().current());
      if (!game) {
        state.SkipWithError("the level did not open");
        return;
      }
      game->state.levelScore = 9000;
      game->completeLevel();
      for (int i = 0; i < kEndFrames; ++i) {
        runtime.update();
        level.drawFrame();
      }
      if (!runtime.stage().findByName("LevelCompletePopup")) {
        state.SkipWithError("the level-complete popup did not open");
        return;
      }
    }
    std::vector<double> draw;
    for (int i = 0; i < kStillFrames; ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      level.drawFrame();
      draw.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    state.counters["draw_min_pct"] = bench::percentile(draw, 0) / bench::kFrameMs * 100;
    state.counters["draw_p10_pct"] = bench::percentile(draw, 0.1) / bench::kFrameMs * 100;
    state.counters["draw_median_pct"] = bench::percentile(draw, 0.5) / bench::kFrameMs * 100;
  }
}
void BM_DrawStill(benchmark::State& state) {
  drawStill(state, false);
}
void BM_DrawStillLevelComplete(benchmark::State& state) {
  drawStill(state, true);
}
BENCHMARK(BM_DrawStill)->Arg(7)->Arg(18)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_DrawStillLevelComplete)->Arg(7)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
}  // namespace hv
