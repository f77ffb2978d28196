// A player's session in one process, for its peak memory: the game starts as a player's does
// (launch picture, splash, then the map, with thirty levels won), the map is flung up and down,
// level 7 is played through by the greedy autoplayer's finger, and the map comes back and is flung
// again. What one screen leaves behind (textures kept for a while, the heap's holes) shows here and
// in neither the level's nor the map's own benchmark. Reports the process's peak RSS after each
// part (`*_peak_rss_mb`, which only grows) and what it holds at each part's end (`*_rss_mb`).
//
//   harvora_bench --benchmark_filter=Session
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "autoplay/autoplay_strategy.h"
#include "frame_figures.h"
#include "game/game_scene.h"
#include "level_app.h"
#include "player/score_table.h"
#include "shell/level_select_scene.h"
#include "touches.h"

namespace hv {
namespace {

constexpr int kLevel = 7;
constexpr int kLevelsWon = 30;
constexpr long long kFrameLimit = 20'000;
constexpr int kFramesAfterEnd = 300;

// What the process holds now, in MB.
double currentRssMb() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return 0;
  char line[256];
  long kb = 0;
  while (std::fgets(line, sizeof line, status))
    if (std::strncmp(line, "VmRSS:", 6) == 0) kb = std::strtol(line + 6, nullptr, 10);
  std::fclose(status);
  return double(kb) / 1024.0;
}

void BM_Session(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  for (auto _ : state) {
    bench::LevelApp session(std::nullopt);
    if (!session.opened()) {
      state.SkipWithError("the offscreen video driver did not start");
      return;
    }
    AppContext& app = session.app();
    Runtime& runtime = session.runtime();
    ScoreTable(std::vector<std::int64_t>(kLevelsWon, 4000)).save(app.files());
    app.start();
    runtime.sendSystemEvent(SystemEvent::Start);
    const auto frame = [&] {
      runtime.update();
      session.drawFrame();
    };
    const auto mapShown = [&] { return dynamic_cast<LevelSelectScene*>(runtime.scenes().current()); };
    const auto report = [&](const std::string& part) {
      state.counters[part + "_peak_rss_mb"] = bench::peakRssMb();
      state.counters[part + "_rss_mb"] = currentRssMb();
    };
    // The map flung up and down twice, each fling coasting until it stops.
    const auto flingMap = [&] {
      for (int round = 0; round < 4; ++round) {
        for (int fling = 0; fling < 4; ++fling) {
          for (const auto& touch : bench::flingTouches(round % 2 ? 900.f : 300.f, round % 2 ? -90.f : 90.f)) {
            runtime.queueTouch(touch);
            frame();
          }
          while (mapShown() && mapShown()->map().isCoasting()) frame();
        }
      }
    };

    long long frames = 0;
    while (!mapShown() && frames++ < kFrameLimit) frame();
    if (!mapShown()) {
      state.SkipWithError("the map did not open after the splash");
      return;
    }
    report("start");
    flingMap();
    report("map");

    // A second on the map, as a player reads the play popup.
    for (int i = 0; i < 60; ++i) frame();
    app.openLevel(kLevel);
    const auto levelShown = [&] { return dynamic_cast<GameScene*>(runtime.scenes().current()); };
    for (frames = 0; !levelShown() && frames < kFrameLimit; ++frames) frame();
    AutoplayStrategy strategy;
    std::deque<TouchEvent> touches;
    long long endFrame = -1;
    for (frames = 0; frames < kFrameLimit; ++frames) {
      GameScene* scene = levelShown();
      if (!scene) break;
      const GameState& s = scene->state;
      if (endFrame < 0 && s.levelEnd != LevelEnd::None) endFrame = frames;
      if (endFrame >= 0 && frames >= endFrame + kFramesAfterEnd) break;
      if (endFrame < 0 && touches.empty() && s.sceneState == SceneState::Playing && s.chain.empty())
        touches = bench::chainTouches(*scene, strategy.choose(scene->board, s.objective).cells);
      if (!touches.empty()) {
        runtime.queueTouch(touches.front());
        touches.pop_front();
      }
      frame();
    }
    if (endFrame < 0) {
      state.SkipWithError("the level did not end within the frame limit");
      return;
    }
    report("level");

    app.gotoMap();
    for (int i = 0; i < 10; ++i) frame();
    flingMap();
    report("map_again");
    state.counters["peak_rss_mb"] = bench::peakRssMb();
  }
}
BENCHMARK(BM_Session)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
}  // namespace hv
