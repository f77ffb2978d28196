#pragma once
// The game's window and its SDL renderer. Its logical size is the content area, letterboxed and
// scaled to fit however the player sizes it; F11 toggles fullscreen. Offscreen (no display: tests,
// screenshots) it is a content-sized window of SDL's offscreen driver, drawn with GL on Mesa's
// llvmpipe, so it draws exactly what a player's window shows; the software renderer is the fallback.
#include <SDL.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/geometry.h"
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

  // How F11 fills the screen. SDL's fullscreen asks the window manager; on X without one SDL
  // reports the screen's size while the window keeps its own, and the frame would be laid out for
  // a size the window never took, so the game then sizes the borderless window over the screen
  // itself and the layout follows the size the window really has.
  enum class FullscreenWay { Sdl, FillScreen };
  static FullscreenWay fullscreenWayFor(std::optional<bool> hasWindowManager);
  // The size the window really has, in pixels (asked of the X server where there is one).
  SDL_Point realSize() const;

 private:
  SdlWindow(SDL_Window* window, SDL_Renderer* renderer, Size content);

  SDL_Window* window_;
  SDL_Renderer* renderer_;
  SdlEventTranslator translator_;
  std::optional<SDL_Rect> filling_;  // while filling the screen itself: the window's place before
};

}  // namespace hv
