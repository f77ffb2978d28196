/*
 * Builds a ready window in one step, then turns SDL's event queue into calls on the runtime.
 * open() sets the environment and hints first, starts video, makes the window and then its
 * renderer, and undoes the earlier steps when a later one fails; the finished object takes them
 * over and its destructor releases them. pumpEvents() passes each event through translator_ and
 * acts on the result. Fullscreen has two forms, SDL's own and a borderless window laid over the
 * screen, and filling_ is set only during the second.
 */
#include "platform/sdl/sdl_window.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/log.h"
#include "platform/runtime.h"
#include "platform/sdl/x11_window.h"

namespace hv {
namespace {
// The window's first size: the content area, shrunk to fit the screen's usable height.
void initialSize(Size content, int& w, int& h) {
  w = int(content.width);
  h = int(content.height);
  SDL_Rect usable;
  // Without a usable area from SDL the content size set above stands.
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return;
  // The 1 keeps the window from growing past the content. For 640x1136 on a usable 1920x1040,
  // height gives 0.92 * 1040 / 1136 = 0.842 and width 2.76, so the window becomes 539x957.
  const float scale =
      std::min({1.f, 0.92f * float(usable.h) / content.height, 0.92f * float(usable.w) / content.width});
  w = std::max(1, int(std::lround(content.width * scale)));
  h = std::max(1, int(std::lround(content.height * scale)));
}
}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::open(const Options& options) {
  // SDL picks its video driver when the subsystem starts, so this has to come before
  // SDL_InitSubSystem; the 1 replaces a driver already set in the environment.
  if (options.offscreen) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  // By default SDL also makes mouse events out of finger touches, so one tap could arrive twice.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  // The window's close button is a request the game may hold off; only a system quit is SDL_QUIT.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  // Without a GPU, Mesa's llvmpipe draws the game's quads faster through its general compiled
  // shaders than through its "linear" path for simple 2D, which it takes for some of them: a
  // level's drawing on two cores took a quarter less time without it. Read when the first GL
  // context is made; a value already set (LP_PERF is Mesa's own switch) stays.
  setenv("LP_PERF", "no_linear", 0);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    log::line("Window: SDL video cannot start: {}", SDL_GetError());
    return nullptr;
  }
  int w = int(options.content.width), h = int(options.content.height);
  if (!options.offscreen) initialSize(options.content, w, h);
  const Uint32 flags = options.offscreen ? SDL_WINDOW_HIDDEN : SDL_WINDOW_RESIZABLE;
  SDL_Window* window =
      SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (!window) {
    log::line("Window: cannot open: {}", SDL_GetError());
    // No SdlWindow exists yet to clean up, so each failure from here on has to undo the start of
    // video itself.
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return nullptr;
  }
  SDL_Renderer* renderer =
      SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
  if (!renderer) {
    log::line("Window: no accelerated renderer ({}); using the software renderer", SDL_GetError());
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
  }
  if (!renderer) {
    log::line("Window: no renderer: {}", SDL_GetError());
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return nullptr;
  }
  SDL_RenderSetLogicalSize(renderer, int(options.content.width), int(options.content.height));
  if (!options.offscreen) SDL_SetWindowMinimumSize(window, 160, 160);
  // The constructor is private, which rules out std::make_unique. From here the destructor owns
  // the window, the renderer and the one start of the subsystems.
  auto result = std::unique_ptr<SdlWindow>(new SdlWindow(window, renderer, options.content));
  log::line("Window: {}x{}, renderer {}", w, h, result->rendererName());
  return result;
}

SdlWindow::SdlWindow(SDL_Window* window, SDL_Renderer* renderer, Size content)
    : window_(window), renderer_(renderer), translator_(content) {}

SdlWindow::~SdlWindow() {
  SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

std::string SdlWindow::rendererName() const {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer_, &info) != 0) return "unknown";
  return info.name;
}

SdlWindow::FullscreenWay SdlWindow::fullscreenWayFor(std::optional<bool> hasWindowManager) {
  // An empty optional does not equal false, so an unknown answer also takes SDL's way; only a
  // definite "no" fills the screen by hand.
  return hasWindowManager == false ? FullscreenWay::FillScreen : FullscreenWay::Sdl;
}

SDL_Point SdlWindow::realSize() const {
  if (auto size = x11WindowSize(window_)) return *size;
  SDL_Point size{0, 0};
  SDL_GetRendererOutputSize(renderer_, &size.x, &size.y);
  return size;
}

void SdlWindow::toggleFullscreen() {
  // This state is checked first because SDL does not count such a window as fullscreen, and the
  // test below would miss it.
  if (filling_) {
    SDL_SetWindowBordered(window_, SDL_TRUE);
    SDL_SetWindowSize(window_, filling_->w, filling_->h);
    SDL_SetWindowPosition(window_, filling_->x, filling_->y);
    filling_.reset();
    return;
  }
  if (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) {
    SDL_SetWindowFullscreen(window_, 0);
    return;
  }
  SDL_Rect screen;
  // The display index is negative on failure, hence the 0. If the bounds cannot be read, control
  // falls through to SDL's fullscreen.
  if (fullscreenWayFor(x11HasWindowManager(window_)) == FullscreenWay::FillScreen &&
      SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &screen) == 0) {
    // The place and size are read before the border goes and the window moves; afterwards they
    // would be lost for the way back.
    SDL_Rect before;
    SDL_GetWindowPosition(window_, &before.x, &before.y);
    SDL_GetWindowSize(window_, &before.w, &before.h);
    filling_ = before;
    SDL_SetWindowBordered(window_, SDL_FALSE);
    SDL_SetWindowPosition(window_, screen.x, screen.y);
    SDL_SetWindowSize(window_, screen.w, screen.h);
    log::line("Window: no window manager; filling the screen ({}x{}) without one", screen.w, screen.h);
    return;
  }
  SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
}

bool SdlWindow::pumpEvents(Runtime& runtime) {
  bool open = true;
  SDL_Event e;
  // A false `open` does not end the loop: the events still queued are handled before the caller
  // hears of it.
  while (SDL_PollEvent(&e)) {
    const auto result = translator_.translate(e);
    switch (result.action) {
      case SdlEventTranslator::Action::None:
        break;
      case SdlEventTranslator::Action::Touch:
        runtime.queueTouch(result.touch);
        break;
      case SdlEventTranslator::Action::Suspend:
        runtime.sendSystemEvent(SystemEvent::Suspend);
        break;
      case SdlEventTranslator::Action::Resume:
        runtime.sendSystemEvent(SystemEvent::Resume);
        break;
      case SdlEventTranslator::Action::ToggleFullscreen:
        toggleFullscreen();
        break;
      case SdlEventTranslator::Action::CloseRequest:
        if (!runtime.sendRequest(AppRequest::Close)) open = false;
        break;
      case SdlEventTranslator::Action::Back:
        runtime.sendRequest(AppRequest::Back);
        break;
      case SdlEventTranslator::Action::Scroll:
        for (int i = 0; i < result.count; ++i) runtime.sendRequest(result.scroll);
        break;
      case SdlEventTranslator::Action::Key:
        // The scroll request is a second choice, sent only when the key's own request was not
        // taken and the translator supplied one.
        if (!runtime.sendRequest(result.key) && result.orScroll) runtime.sendRequest(*result.orScroll);
        break;
      case SdlEventTranslator::Action::Quit:
        open = false;
        break;
    }
  }
  return open;
}

}  // namespace hv
