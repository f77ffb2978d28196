// One frame of a busy screen: 500 sprites, 200 running tweens and an emitter of 300 particles.
// (a) the update alone, as the autoplayer and scene tests run it; (b) update plus drawing through
// the offscreen video driver with the window's renderer (GL on llvmpipe here).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/resources.h"
#include "platform/headless_runtime.h"
#include "platform/particles/particle_description.h"
#include "platform/particles/particle_system.h"
#include "platform/sdl/sdl_picture_loader.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/ttf_font_metrics.h"
#include "ui/sprite_sheets.h"

namespace hv {
namespace {
constexpr Size kContent{640, 1136};
constexpr double kBudgetMs = 1000.0 / 60.0;

// A board-like screen built from the build's resources.
struct BusyScreen {
  Resources resources{std::filesystem::path(HARVORA_BUILD_DIR) / "res", std::string(gameSprites)};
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
      auto s = display.sprite(layer.get(), levelSprites, frames, {});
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

// Times the benchmark's loop itself, so the frame counters hold plain values.
class LoopTimer {
 public:
  LoopTimer() : start_(std::chrono::steady_clock::now()) {}
  double seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  std::chrono::steady_clock::time_point start_;
};

// Counters: milliseconds per frame, and that as a percentage of the 16.7 ms frame budget. Plain
// numbers (not rates), so the console prints the values themselves.
void reportShare(benchmark::State& state, const LoopTimer& loop) {
  if (state.iterations() == 0) return;
  const double ms = loop.seconds() * 1000.0 / double(state.iterations());
  state.counters["frame_ms"] = ms;
  state.counters["frame_pct"] = ms / kBudgetMs * 100.0;
}

void BM_FrameUpdateOnly(benchmark::State& state) {
  BusyScreen screen;
  const LoopTimer loop;
  for (auto _ : state) screen.runtime.advanceFrames(1);
  state.counters["particles"] = double(screen.emitter->particleCount());
  state.counters["tweens"] = screen.runtime.tweens().activeCount();
  reportShare(state, loop);
}
BENCHMARK(BM_FrameUpdateOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// The offscreen window every drawing case draws into.
std::unique_ptr<SdlWindow> openWindow(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  auto window = SdlWindow::open({.content = kContent, .offscreen = true});
  if (!window) state.SkipWithError("the offscreen video driver did not start");
  return window;
}

// Waits for the drawing to finish, as a frame on screen must.
void finishDrawing(SDL_Renderer* renderer) {
  SDL_RenderFlush(renderer);
  auto pixel = SDL_Rect{0, 0, 1, 1};
  Uint32 value = 0;
  SDL_RenderReadPixels(renderer, &pixel, SDL_PIXELFORMAT_RGBA32, &value, 4);
  benchmark::DoNotOptimize(value);
}

void BM_FrameUpdateAndDraw(benchmark::State& state) {
  auto window = openWindow(state);
  if (!window) return;
  BusyScreen screen;
  SdlRenderer renderer(window->renderer(), kContent, screen.resources);
  screen.runtime.setRenderer(&renderer);
  screen.runtime.advanceFrames(2);  // textures loaded outside the timing
  const LoopTimer loop;
  for (auto _ : state) {
    screen.runtime.advanceFrames(1);
    finishDrawing(window->renderer());
  }
  state.SetLabel(renderer.driverName());
  reportShare(state, loop);
  screen.runtime.setRenderer(nullptr);
}
BENCHMARK(BM_FrameUpdateAndDraw)->Unit(benchmark::kMillisecond)->UseRealTime();

// A frame with nothing on the stage: what clearing, showing and presenting cost alone.
void BM_FrameEmpty(benchmark::State& state) {
  auto window = openWindow(state);
  if (!window) return;
  Resources resources;
  TtfFontMetrics metrics{resources};
  HeadlessRuntime runtime{kContent, resources, metrics};
  SdlRenderer renderer(window->renderer(), kContent, resources);
  runtime.setRenderer(&renderer);
  runtime.advanceFrames(2);
  const LoopTimer loop;
  for (auto _ : state) {
    runtime.advanceFrames(1);
    finishDrawing(window->renderer());
  }
  reportShare(state, loop);
  runtime.setRenderer(nullptr);
}
BENCHMARK(BM_FrameEmpty)->Unit(benchmark::kMillisecond)->UseRealTime();

// 500 loose pictures taking turns among `range(0)` files: the worst case for batching, since every
// change of picture ends a batch (1: all share one texture).
void BM_FrameManyTextures(benchmark::State& state) {
  auto window = openWindow(state);
  if (!window) return;
  Resources resources{std::filesystem::path(HARVORA_BUILD_DIR) / "res", std::string(gameSprites)};
  TtfFontMetrics metrics{resources};
  HeadlessRuntime runtime{kContent, resources, metrics};
  const std::vector<std::string> files = {"graphics/1_chunk.png", "graphics/2_chunk.png",
                                          "graphics/3_chunk.png", "graphics/4_chunk.png",
                                          "graphics/5_chunk.png"};
  const int kinds = std::min(int(state.range(0)), int(files.size()));
  for (int i = 0; i < 500; ++i) {
    auto image = runtime.display().imageFile(&runtime.stage(), files[std::size_t(i % kinds)]);
    image->x = float(40 + (i % 20) * 29);
    image->y = float(60 + (i / 20) * 42);
    image->rotation = float(i * 7 % 360);
    image->alpha = 0.5f + float(i % 5) / 10;
  }
  SdlRenderer renderer(window->renderer(), kContent, resources);
  runtime.setRenderer(&renderer);
  runtime.advanceFrames(2);
  const LoopTimer loop;
  for (auto _ : state) {
    runtime.advanceFrames(1);
    finishDrawing(window->renderer());
  }
  reportShare(state, loop);
  runtime.setRenderer(nullptr);
}
BENCHMARK(BM_FrameManyTextures)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first frame of a busy screen with a fresh renderer, so the sheet is decoded and uploaded:
// (0) drawn at once after the renderer starts, (1) drawn after empty frames shown while the
// renderer decoded the sheets in the background, as a launch picture would be (not timed).
void BM_FirstFrame(benchmark::State& state) {
  auto window = openWindow(state);
  if (!window) return;
  BusyScreen screen;
  Resources none;
  TtfFontMetrics noFonts{none};
  HeadlessRuntime launch{kContent, none, noFonts};
  const bool launchFirst = state.range(0) != 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto renderer =
        std::make_unique<SdlRenderer>(window->renderer(), kContent, screen.resources, levelSheets());
    auto from = start;
    if (launchFirst) {
      launch.setRenderer(renderer.get());
      do {
        launch.advanceFrames(1);
        finishDrawing(window->renderer());
        SDL_Delay(16);
      } while (renderer->preparingSheets());
      launch.advanceFrames(1);
      finishDrawing(window->renderer());
      launch.setRenderer(nullptr);
      from = std::chrono::steady_clock::now();
    }
    screen.runtime.setRenderer(renderer.get());
    screen.runtime.advanceFrames(1);
    finishDrawing(window->renderer());
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count());
    screen.runtime.setRenderer(nullptr);
    renderer.reset();
  }
}
BENCHMARK(BM_FirstFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// Decoding "game_sprites.png" to pixels, as the first frame of a sheet needs.
void BM_SheetDecode(benchmark::State& state) {
  const Resources resources{std::filesystem::path(HARVORA_BUILD_DIR) / "res", std::string(gameSprites)};
  const Sheet* sheet = resources.sheet(gameSprites);
  if (!sheet) {
    state.SkipWithError("no game_sprites.png in the build's resources");
    return;
  }
  for (auto _ : state) {
    SdlPictureLoader::Picture picture = SdlPictureLoader::decode(sheet->image.string());
    benchmark::DoNotOptimize(picture.surface);
    SDL_FreeSurface(picture.surface);
  }
}
BENCHMARK(BM_SheetDecode)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
}  // namespace hv
