// harvora: opens the game window, or runs headless for tests and screenshots.
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_context.h"
#include "app/command_line.h"
#include "app/draw_state_list.h"
#include "app/social_demo.h"
#include "autoplay/autoplayer.h"
#include "platform/config.h"
#include "platform/data_folder_lock.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/resource_folder.h"
#include "platform/sdl/frame_limiter.h"
#include "platform/sdl/sdl_picture_loader.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/sdl/sdl_window.h"
#include "shell/launch_picture.h"
#include "ui/sprite_sheets.h"

namespace {

// One frame of the launch picture alone: it is a loose picture, so it never waits for the sheets.
void showLaunchPicture(hv::SdlRenderer& renderer, const hv::Resources& resources, hv::Size content,
                       const std::string& picture) {
  hv::Stage stage(content);
  hv::placeLaunchPicture(stage, resources, content, picture);
  renderer.draw(stage);
  renderer.present();
}

int run(hv::AppOptions options) {
  // The resource folder is looked for once; without one the application's own start says so,
  // naming where it looked.
  if (options.resourceDir.empty()) options.resourceDir = hv::defaultResourceDir().value_or("");
  // Headless runs draw only when a screenshot is asked for, and then only the last frame.
  const bool draws = !options.headless || !options.screenshot.empty();
  // In a window every frame counts: what lacks a sheet waits for the worker rather than for a frame
  // that decodes it.
  options.waitForSheets = !options.headless;
  // The window opens, and shows the launch picture, before the application sets itself up, so the
  // player sees the game at once; the sheets decode on a worker meanwhile. An unknown device or a
  // missing resource folder is refused by the application below.
  const auto profile = hv::deviceProfile(options.device);
  std::optional<hv::Resources> windowResources;
  std::unique_ptr<hv::SdlWindow> window;
  std::unique_ptr<hv::SdlRenderer> renderer;
  if (draws && profile && !options.resourceDir.empty()) {
    windowResources.emplace(options.resourceDir, std::string(hv::gameSprites));
    // A game that opens on a level needs the level's sheets first; one that opens on the splash and
    // the map needs only the game's.
    const bool opensLevel = options.level || options.demo;
    auto sheets = hv::SdlRenderer::decodeSheetsAhead(*windowResources,
                                                     opensLevel ? hv::levelSheets() : hv::menuSheets());
    const hv::ContentArea area = hv::contentAreaFor(*profile);
    const hv::Size content{float(area.width), float(area.height)};
    window = hv::SdlWindow::open({.content = content, .offscreen = options.headless});
    if (!window) return 1;
    renderer = std::make_unique<hv::SdlRenderer>(window->renderer(), content, *windowResources, sheets);
    // Built under the launch picture and the splash, a few a frame, rather than in a level's first
    // frame.
    renderer->warmUp(hv::gameDrawStates());
    if (!options.level && !options.demo) {
      showLaunchPicture(*renderer, *windowResources, content, hv::launchPictureFor(*profile).picture);
      hv::log::line("Start-up: the launch picture is shown");
    }
  }
  hv::AppContext app(options);
  hv::Runtime& runtime = app.runtime();
  if (renderer) runtime.setRenderer(renderer.get());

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
    if (last || runtime.quitRequested()) break;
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
  for (const auto& [file, reason] : app.files().unsavedFiles()) {
    hv::log::line("harvora: the last change of {} is not saved: {}", file, reason);
    if (status == 0) status = 3;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // The config file is the run's, whatever it does; the rest goes to the command line.
  std::vector<std::string_view> arguments(argv + 1, argv + argc);
  std::string configError;
  const auto configFile = hv::takeConfigOption(arguments, configError);
  if (!configError.empty()) {
    std::cerr << "harvora: " << configError << '\n';
    return 2;
  }
  const bool socialDemo = hv::takeSocialDemoOption(arguments);
  hv::CommandLine line = hv::parseCommandLine(arguments);
  if (socialDemo) line.app.account = hv::socialDemoAccount(hv::SystemDeviceClock().now());
  switch (line.action) {
    case hv::CommandLine::Action::Help:
      std::cout << line.message;
      return 0;
    case hv::CommandLine::Action::Refused:
      std::cerr << "harvora: " << line.message << '\n';
      return 2;
    case hv::CommandLine::Action::Autoplay:
      return hv::runAutoplay(line.autoplay, std::cout);
    case hv::CommandLine::Action::Replay:
      return hv::runReplay(line.replay, std::cout);
    case hv::CommandLine::Action::Play:
      break;
  }
  // One game at a time on a data folder, so two can never overwrite each other's saves.
  const auto lock = hv::DataFolderLock::take(line.app.dataDir.empty() ? hv::Files::defaultDocumentsDir()
                                                                      : line.app.dataDir);
  if (lock.state() == hv::DataFolderLock::State::busy) {
    hv::log::line("harvora: {}", lock.message());
    // Started from a desktop, the player sees no console: the window's place says it instead.
    if (!line.app.headless)
      SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, "Harvora", lock.message().c_str(), nullptr);
    return 4;
  }
  if (!lock.held()) hv::log::line("harvora: {}", lock.message());
  line.app.services =
      hv::loadServiceConfig(hv::configPath(configFile, std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")),
                            hv::environmentLookup());
  hv::log::line("Services: {}", hv::describeServiceConfig(line.app.services));
  try {
    return run(line.app);
  } catch (const std::exception& e) {
    hv::log::line("harvora: {}", e.what());
    return 2;
  }
}
