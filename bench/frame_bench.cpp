// One frame of a busy screen: 500 sprites, 200 running tweens and an emitter of 300 particles.
// (a) the update alone, as the autoplayer and scene tests run it; (b) update plus drawing through
// the offscreen video driver with the window's renderer (GL on llvmpipe here).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "platform/display/resources.h"
#include "platform/headless_runtime.h"
#include "platform/particles/particle_description.h"
#include "platform/particles/particle_system.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/ttf_font_metrics.h"

namespace hv {
namespace {
constexpr Size kContent{640, 1136};
constexpr double kBudgetMs = 1000.0 / 60.0;

// A board-like screen built from the build's resources.
struct BusyScreen {
  Resources resources{std::filesystem::path(HARVORA_BUILD_DIR) / "res"};
  TtfFontMetrics metrics{resources};
  HeadlessRuntime runtime{kContent, resources, metrics};
  ParticleSystem particles{runtime};
  std::shared_ptr<ParticleEmitter> emitter;

  BusyScreen() {
    Display& display = runtime.display();
    auto layer = display.group(&runtime.stage());
    std::vector<std::string> frames;
    for (int i = 1; i <= 15; ++i) frames.push_back("object_1_" + std::to_string(i));
    for (int i = 0; i < 500; ++i) {
      auto s = display.sprite(layer.get(), Resources::kGameSprites, frames, {});
      s->x = float(40 + (i % 20) * 29);
      s->y = float(60 + (i / 20) * 42);
      s->xScale = s->yScale = 0.6f;
      s->rotation = float(i * 7 % 360);
      s->alpha = 0.5f + float(i % 5) / 10;
      s->play();
      if (i < 200) {
        runtime.tweens().to(s, {.time = 1e9, .rotation = 1e6f, .delta = true});
      }
    }
    auto description = ParticleDescription::load(resources, "game_particle.json");
    description.override("maxParticles", 300).override("particleLifespan", 2.0);
    emitter = particles.emitter(&runtime.stage(), description);
    emitter->x = 320;
    emitter->y = 568;
    runtime.advance(2500);  // the emitter fills up
  }
};

// Counters: milliseconds per frame, and that as a percentage of the 16.7 ms frame budget.
void reportShare(benchmark::State& state) {
  const auto perFrame = benchmark::Counter::kIsRate | benchmark::Counter::kInvert;
  state.counters["frame_ms"] = benchmark::Counter(double(state.iterations()) / 1000.0, perFrame);
  state.counters["budget_%"] =
      benchmark::Counter(double(state.iterations()) * kBudgetMs / 100000.0, perFrame);
}

void BM_FrameUpdateOnly(benchmark::State& state) {
  BusyScreen screen;
  for (auto _ : state) screen.runtime.advanceFrames(1);
  state.counters["particles"] = double(screen.emitter->particleCount());
  state.counters["tweens"] = screen.runtime.tweens().activeCount();
  reportShare(state);
}
BENCHMARK(BM_FrameUpdateOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FrameUpdateAndDraw(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  auto window = SdlWindow::open({.content = kContent, .offscreen = true});
  if (!window) {
    state.SkipWithError("the offscreen video driver did not start");
    return;
  }
  BusyScreen screen;
  SdlRenderer renderer(window->renderer(), kContent, screen.resources);
  screen.runtime.setRenderer(&renderer);
  screen.runtime.advanceFrames(2);  // textures loaded outside the timing
  for (auto _ : state) {
    screen.runtime.advanceFrames(1);
    // Wait for the drawing to finish, as a frame on screen must.
    SDL_RenderFlush(window->renderer());
    auto pixel = SDL_Rect{0, 0, 1, 1};
    Uint32 value = 0;
    SDL_RenderReadPixels(window->renderer(), &pixel, SDL_PIXELFORMAT_RGBA32, &value, 4);
    benchmark::DoNotOptimize(value);
  }
  state.SetLabel(renderer.driverName());
  reportShare(state);
  screen.runtime.setRenderer(nullptr);
}
BENCHMARK(BM_FrameUpdateAndDraw)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace hv
