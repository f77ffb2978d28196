/*
 * Asks the X server directly, through the display and window handles that SDL gives out. An answer
 * of nullopt means there was no X11 window to ask, or that the server did not give the size. Built
 * without X, both queries answer nullopt.
 */
#include "platform/sdl/x11_window.h"

#include <SDL_syswm.h>

#ifdef HARVORA_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace hv {

#ifdef HARVORA_HAVE_X11
namespace {
bool x11Info(SDL_Window* window, SDL_SysWMinfo& info) {
  // SDL compares this version with its own before it fills the struct, so it must be set before
  // the call.
  SDL_VERSION(&info.version);
  return window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11;
}
}  // namespace

std::optional<SDL_Point> x11WindowSize(SDL_Window* window) {
  SDL_SysWMinfo info;
  if (!x11Info(window, info)) return std::nullopt;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes)) return std::nullopt;
  return SDL_Point{attributes.width, attributes.height};
}

std::optional<bool> x11HasWindowManager(SDL_Window* window) {
  SDL_SysWMinfo info;
  if (!x11Info(window, info)) return std::nullopt;
  Display* display = info.info.x11.display;
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == 0) return false;  // the atom was never made: no EWMH window manager ever ran
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                                        &type, &format, &items, &after, &data);
  // A missing property also returns Success, with no type and no items, so the status alone proves
  // nothing.
  const bool present = status == Success && type == XA_WINDOW && items == 1 && data;
  if (data) XFree(data);
  return present;
}
#else
std::optional<SDL_Point> x11WindowSize(SDL_Window*) {
  return std::nullopt;
}
std::optional<bool> x11HasWindowManager(SDL_Window*) {
  return std::nullopt;
}
#endif

}  // namespace hv
