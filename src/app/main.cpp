// harvora: opens the game window, or runs headless for tests and screenshots.
#include <CLI/CLI.hpp>

#include <cstdint>
#include <exception>
#include <iostream>
#include <memory>

#include "platform/log.h"
#include "platform/sdl/frame_limiter.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/sdl/sdl_window.h"
#include "shell/app_context.h"
#include "shell/autoplayer.h"
#include "ui/sprite_sheets.h"

namespace {

int run(const hv::AppOptions& options) {
  hv::AppContext app(options);
  hv::Runtime& runtime = app.runtime();

  // Headless runs draw only when a screenshot is asked for, and then only the last frame.
  const bool draws = !options.headless || !options.screenshot.empty();
  std::unique_ptr<hv::SdlWindow> window;
  std::unique_ptr<hv::SdlRenderer> renderer;
  if (draws) {
    window = hv::SdlWindow::open({.content = app.contentSize(), .offscreen = options.headless});
    if (!window) return 1;
    renderer = std::make_unique<hv::SdlRenderer>(window->renderer(), app.contentSize(), app.resources(),
                                                 hv::prefetchedSheets());
    runtime.setRenderer(renderer.get());
  }

  app.start();
  runtime.sendSystemEvent(hv::SystemEvent::Start);

  hv::FrameLimiter limiter;
  long long frames = 0;
  while (true) {
    if (window && !window->pumpEvents(runtime)) break;
    const bool last = options.frames && frames + 1 >= *options.frames;
    if (options.headless && renderer) runtime.setDrawing(last);
    runtime.frame();
    ++frames;
    if (last) break;
    // Headless runs with a frame count go as fast as they can; everything else keeps real time.
    if (!options.headless || !options.frames) limiter.wait();
  }

  int status = 0;
  if (!options.screenshot.empty()) {
    auto pixels = renderer->readPixels();
    if (pixels && hv::writePng(*pixels, options.screenshot)) {
      hv::log::line("Screenshot: {} ({}x{})", options.screenshot.string(), pixels->width, pixels->height);
    } else {
      hv::log::line("Screenshot: could not write {}", options.screenshot.string());
      status = 1;
    }
  }
  if (options.frames) {
    if (options.headless) {
      hv::log::line("Frames: {}", frames);
    } else {
      hv::log::line("Frames: {} at {:.1f} fps ({:.1f} fps after the first second)", frames,
                    limiter.measuredFps(), limiter.settledFps());
    }
  }
  runtime.sendSystemEvent(hv::SystemEvent::Exit);
  runtime.setRenderer(nullptr);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"Harvora, a casual puzzle game"};
  hv::AppOptions options;
  long long frames = 0;
  int level = 0;
  cli.add_flag("--headless", options.headless, "Run without a window");
  auto* framesOption = cli.add_option("--frames", frames, "Stop after N frames")->check(CLI::PositiveNumber);
  cli.add_option("--screenshot", options.screenshot, "Write the last frame to this PNG file");
  cli.add_option("--data-dir", options.dataDir, "Directory of the save files (default: the XDG data home)");
  cli.add_option("--device", options.device, "Device profile to run as")->capture_default_str();
  auto* levelOption =
      cli.add_option("--level", level, "Open this level directly")->check(CLI::PositiveNumber);
  cli.add_option("--res", options.resourceDir,
                 "Resource directory (default: res/ beside the binary, else the installed data folder)");
  cli.add_flag("!--no-sound", options.sound, "Run without sound");
  cli.add_flag("--demo", options.demo, "Show the runtime demo scene instead of the game");
  bool autoplay = false;
  int runs = 1;
  std::uint64_t seed = 1;
  cli.add_flag("--autoplay", autoplay,
               "Play --level headless with the greedy autoplayer, one JSON line a run");
  cli.add_option("--runs", runs, "Autoplay runs (default 1)")->check(CLI::PositiveNumber);
  auto* seedOption = cli.add_option("--seed", seed, "Seed of the first autoplay run; run r uses seed + r");
  CLI11_PARSE(cli, argc, argv);
  if (autoplay) {
    if (!*levelOption) {
      hv::log::line("harvora: --autoplay needs --level N");
      return 2;
    }
    hv::AutoplayOptions play{.level = level, .runs = runs};
    if (*seedOption) play.seed = seed;
    if (!options.dataDir.empty()) play.dataDir = options.dataDir;
    if (!options.resourceDir.empty()) play.levelsDir = options.resourceDir / "levels";
    return hv::runAutoplay(play, std::cout);
  }
  if (*framesOption) options.frames = frames;
  if (*levelOption) options.level = level;
  if (options.headless) options.sound = false;

  try {
    return run(options);
  } catch (const std::exception& e) {
    hv::log::line("harvora: {}", e.what());
    return 2;
  }
}
