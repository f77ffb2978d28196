#pragma once
// What the X server itself says about an SDL window, where SDL cannot know it. Nothing on other
// video drivers, or when the game was built without X.
#include <SDL.h>

#include <optional>

namespace hv {

// The window's size as the server has it (SDL reports the size it asked for).
std::optional<SDL_Point> x11WindowSize(SDL_Window* window);
// Whether an EWMH window manager runs on the window's screen (_NET_SUPPORTING_WM_CHECK).
std::optional<bool> x11HasWindowManager(SDL_Window* window);

}  // namespace hv
