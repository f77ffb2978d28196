#pragma once
// The game's window and its SDL renderer. Its logical size is the content area, letterboxed and
// scaled to fit however the player sizes it; F11 toggles fullscreen. Offscreen (no display: tests,
// screenshots) it is a content-sized window of SDL's offscreen driver, drawn with GL on Mesa's
// llvmpipe, so it draws exactly what a player's window shows; the software renderer is the fallback.
#include <SDL.h>

#include <memory>
#include <string>

#include "platform/display/geometry.h"
#include "platform/sdl/sdl_event_translator.h"

namespace hv {

class Runtime;

class SdlWindow {
 public:
  struct Options {
    Size content{640, 1136};
    bool offscreen = false;
    std::string title = "Harvora";
  };

  // None, with a log line saying why, when SDL video or a renderer cannot start.
  static std::unique_ptr<SdlWindow> open(const Options& options);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  SDL_Renderer* renderer() const { return renderer_; }
  SDL_Window* window() const { return window_; }
  std::string rendererName() const;

  // Hands pending events to `runtime` (touches, suspend/resume, close and back requests); false
  // once the application is to end: a close request nobody held off, or a quit from the system.
  bool pumpEvents(Runtime& runtime);
  void toggleFullscreen();

 private:
  SdlWindow(SDL_Window* window, SDL_Renderer* renderer, Size content);

  SDL_Window* window_;
  SDL_Renderer* renderer_;
  SdlEventTranslator translator_;
};

}  // namespace hv
