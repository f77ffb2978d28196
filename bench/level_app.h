#pragma once
// The whole application as the benchmarks play it: sheets decoding ahead while it sets itself up,
// sound off, a fixed seed, the window's renderer on SDL's offscreen video driver; opened straight
// on one level, or (no level) on the splash and the map as a player starts it. The members go in
// the order they must be made and unmade in.
#include <filesystem>
#include <memory>
#include <optional>

#include "app/app_context.h"
#include "app/draw_state_list.h"
#include "frame_figures.h"
#include "platform/display/resources.h"
#include "platform/log.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/sdl/sdl_window.h"
#include "ui/sprite_sheets.h"

namespace hv::bench {

class LevelApp {
 public:
  explicit LevelApp(std::optional<int> level)
      : sheets_(
            SdlRenderer::decodeSheetsAhead(Resources(resourceDir()), level ? levelSheets() : menuSheets())),
        app_({.headless = true,
              .dataDir = data_.path(),
              .level = level,
              .resourceDir = resourceDir(),
              .sound = false,
              .waitForSheets = true,
              .levelSeed = 1}),
        window_(SdlWindow::open({.content = app_.contentSize(), .offscreen = true})) {
    if (window_) {
      renderer_ =
          std::make_unique<SdlRenderer>(window_->renderer(), app_.contentSize(), app_.resources(), sheets_);
      // As the game's main() does: the drawing states are built ahead, under the launch frames.
      renderer_->warmUp(gameDrawStates());
      app_.runtime().setRenderer(renderer_.get());
    }
  }
  ~LevelApp() {
    if (!renderer_) return;
    app_.runtime().sendSystemEvent(SystemEvent::Exit);
    app_.runtime().scenes().clear();
    app_.runtime().setRenderer(nullptr);
  }
  LevelApp(const LevelApp&) = delete;
  LevelApp& operator=(const LevelApp&) = delete;

  // False when the offscreen video driver did not start.
  bool opened() const { return renderer_ != nullptr; }
  AppContext& app() { return app_; }
  Runtime& runtime() { return app_.runtime(); }
  SdlRenderer& renderer() { return *renderer_; }
  // Draws the stage and waits for the rasteriser to finish it.
  void drawFrame() {
    runtime().draw();
    finishFrame(window_->renderer());
  }

 private:
  static std::filesystem::path resourceDir() { return std::filesystem::path(HARVORA_BUILD_DIR) / "res"; }

  ScratchFolder data_;
  log::Capture quiet_{true};
  std::shared_ptr<SdlPictureLoader> sheets_;
  AppContext app_;
  std::unique_ptr<SdlWindow> window_;
  std::unique_ptr<SdlRenderer> renderer_;
};

}  // namespace hv::bench
