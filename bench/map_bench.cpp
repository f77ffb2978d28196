// The map as the player sees it most: the whole application on the offscreen video driver with
// the window's renderer (GL on llvmpipe here), logged in with forty friends spread over the
// areas, the map flung up and down so that it coasts over all six backgrounds, then an area
// opened with its twelve level buttons (the next one pulsing and sparkling). Each frame's update
// and drawing are timed apart and reported in percent of the 16.7 ms frame (median, 95th
// percentile, worst, frames over), with how many backgrounds were drawn a frame on average.
//
//   harvora_bench --benchmark_filter=Map             (taskset -c 0,1 for a two-core player)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/app_context.h"
#include "frame_figures.h"
#include "online/account.h"
#include "platform/log.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/sdl/sdl_window.h"
#include "player/score_table.h"
#include "shell/level_select_scene.h"
#include "touches.h"
#include "ui/sprite_sheets.h"

namespace hv {
namespace {

void BM_Map(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  for (auto _ : state) {
    bench::ScratchFolder data;
    log::Capture quiet(true);
    const auto res = std::filesystem::path(HARVORA_BUILD_DIR) / "res";
    auto sheets = SdlRenderer::decodeSheetsAhead(Resources(res), menuSheets());
    auto account = std::make_shared<RecordingAccount>();
    account->loggedIn = true;
    AppContext app(
        {.headless = true, .dataDir = data.path(), .resourceDir = res, .sound = false, .account = account});
    auto window = SdlWindow::open({.content = app.contentSize(), .offscreen = true});
    if (!window) {
      state.SkipWithError("the offscreen video driver did not start");
      return;
    }
    SdlRenderer renderer(window->renderer(), app.contentSize(), app.resources(), sheets);
    Runtime& runtime = app.runtime();
    runtime.setRenderer(&renderer);
    // Every level of the catalogue reached: every area it holds open.
    ScoreTable(std::vector<std::int64_t>(std::size_t(app.catalogue().count()), 4000)).save(app.files());
    std::vector<MapFriend> friends;
    for (int i = 0; i < 40; ++i)
      friends.push_back({.fbID = std::to_string(1000 + i),
                         .name = fmt::format("Friend {}", i),
                         .scores = std::vector<std::int64_t>(std::size_t(1 + (i * 7) % 60), 900)});
    MenuPopupContext menus{.ui = {runtime, {}}, .settings = app.settings(), .particles = &app.particles()};
    runtime.scenes().registerScene("BenchMap", [&](const SceneParams& params) {
      return std::make_shared<LevelSelectScene>(
          LevelSelectContext{.menus = menus,
                             .catalogue = app.catalogue(),
                             .files = app.files(),
                             .player = app.player(),
                             .account = account.get(),
                             .friends = [&friends] { return friends; },
                             .self = [] { return MapFriend{.fbID = "1"}; }},
          params);
    });
    runtime.scenes().gotoScene("BenchMap");
    for (int i = 0; i < 10; ++i) runtime.frame();
    auto* map = dynamic_cast<LevelSelectScene*>(runtime.scenes().current());
    if (!map) {
      state.SkipWithError("the map did not open");
      return;
    }
    // Two frames drawn first: the sheets' upload is start-up, not the map.
    for (int i = 0; i < 2; ++i) runtime.draw();

    std::vector<double> coastUpdate, coastDraw, areaUpdate, areaDraw;
    double backgroundsDrawn = 0;
    long long coastFrames = 0;
    const auto timedFrame = [&](std::vector<double>& update, std::vector<double>& draw) {
      const auto t0 = std::chrono::steady_clock::now();
      runtime.update();
      const auto t1 = std::chrono::steady_clock::now();
      runtime.draw();
      bench::finishFrame(window->renderer());
      const auto t2 = std::chrono::steady_clock::now();
      update.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
      draw.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    };
    // Up the whole map and down again, three times, each fling coasting until it stops.
    for (int round = 0; round < 6; ++round) {
      const float step = round % 2 ? -90.f : 90.f;
      for (int fling = 0; fling < 4; ++fling) {
        for (const auto& touch : bench::flingTouches(round % 2 ? 900.f : 300.f, step)) {
          runtime.queueTouch(touch);
          timedFrame(coastUpdate, coastDraw);
        }
        while (map->map().isCoasting()) {
          timedFrame(coastUpdate, coastDraw);
          for (int i = 1; i <= kMapBackgrounds; ++i) backgroundsDrawn += map->background(i).isVisible ? 1 : 0;
          ++coastFrames;
        }
      }
    }
    // An open area: the zoom, then its buttons standing.
    map->map().y = centredOffset(2, app.contentSize().height);
    map->cullOffscreen();
    map->openAreaNow(2, true);
    for (int i = 0; i < 240; ++i) timedFrame(areaUpdate, areaDraw);

    state.counters["coast_frames"] = double(coastFrames);
    state.counters["backgrounds_drawn_per_frame"] = coastFrames ? backgroundsDrawn / double(coastFrames) : 0;
    bench::reportSpread(state, "coast_update", coastUpdate);
    bench::reportSpread(state, "coast_draw", coastDraw);
    bench::reportSpread(state, "area_update", areaUpdate);
    bench::reportSpread(state, "area_draw", areaDraw);
    runtime.scenes().clear();
    runtime.setRenderer(nullptr);
    state.counters["peak_rss_mb"] = bench::peakRssMb();
  }
}
BENCHMARK(BM_Map)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
}  // namespace hv
