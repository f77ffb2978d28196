// One moment of a level drawn again and again, nothing updated in between: the drawing's cost
// alone, the same work every frame. On a shared machine the fastest frames are the ones nothing
// else interrupted, so besides the median this reports the minimum and the 10th percentile, which
// compare two builds far more steadily than a play-through's median and p95 do.
//
//   harvora_bench --benchmark_filter=DrawStill          (taskset -c 0,1 for a two-core player)
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "app/app_context.h"
#include "frame_figures.h"
#include "platform/log.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/sdl/sdl_window.h"
#include "ui/sprite_sheets.h"

namespace hv {
namespace {
// Frames played before the still: the level's opening (its objective popup) is over by then.
constexpr int kSettleFrames = 400;
constexpr int kWarmFrames = 30;
constexpr int kStillFrames = 600;

void BM_DrawStill(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const int level = int(state.range(0));
  for (auto _ : state) {
    bench::ScratchFolder data;
    log::Capture quiet(true);
    const auto res = std::filesystem::path(HARVORA_BUILD_DIR) / "res";
    auto sheets = SdlRenderer::decodeSheetsAhead(Resources(res), prefetchedSheets());
    AppContext app({.headless = true,
                    .dataDir = data.path(),
                    .level = level,
                    .resourceDir = res,
                    .sound = false,
                    .levelSeed = 1});
    auto window = SdlWindow::open({.content = app.contentSize(), .offscreen = true});
    if (!window) {
      state.SkipWithError("the offscreen video driver did not start");
      return;
    }
    SdlRenderer renderer(window->renderer(), app.contentSize(), app.resources(), sheets);
    Runtime& runtime = app.runtime();
    runtime.setRenderer(&renderer);
    app.start();
    runtime.sendSystemEvent(SystemEvent::Start);
    for (int i = 0; i < kSettleFrames; ++i) {
      runtime.update();
      if (i >= kSettleFrames - kWarmFrames) {
        runtime.draw();
        bench::finishFrame(window->renderer());
      }
    }
    std::vector<double> draw;
    for (int i = 0; i < kStillFrames; ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      runtime.draw();
      bench::finishFrame(window->renderer());
      draw.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    state.counters["draw_min_pct"] = bench::percentile(draw, 0) / bench::kFrameMs * 100;
    state.counters["draw_p10_pct"] = bench::percentile(draw, 0.1) / bench::kFrameMs * 100;
    state.counters["draw_median_pct"] = bench::percentile(draw, 0.5) / bench::kFrameMs * 100;
    runtime.sendSystemEvent(SystemEvent::Exit);
    runtime.scenes().clear();
    runtime.setRenderer(nullptr);
  }
}
BENCHMARK(BM_DrawStill)->Arg(7)->Arg(18)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
}  // namespace hv
