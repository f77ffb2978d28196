// The window hands its close button to the runtime as a request the game may hold off; a quit
// from the system ends the loop at once.
#include "platform/sdl/sdl_window.h"

#include <gtest/gtest.h>

#include "platform/headless_runtime.h"

namespace hv {
namespace {

class SdlWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = SdlWindow::open({.content = {640, 1136}, .offscreen = true});
    if (!window) GTEST_SKIP() << "no offscreen video";
  }
  void push(Uint32 type, Uint8 windowEvent = 0, SDL_Keycode key = SDLK_UNKNOWN) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_WINDOWEVENT) {
      e.window.windowID = SDL_GetWindowID(window->window());
      e.window.event = windowEvent;
    }
    if (type == SDL_KEYDOWN) e.key.keysym.sym = key;
    SDL_PushEvent(&e);
  }
  HeadlessRuntime runtime;
  std::unique_ptr<SdlWindow> window;
  std::vector<AppRequest> requests;
};

TEST_F(SdlWindowTest, TheCloseButtonIsARequestThatMayBeHeldOff) {
  bool hold = true;
  ScopedListener listener = runtime.addRequestListener([&](AppRequest r) {
    requests.push_back(r);
    return hold;
  });
  push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_CLOSE);
  EXPECT_TRUE(window->pumpEvents(runtime)) << "held off: the window stays";
  push(SDL_KEYDOWN, 0, SDLK_ESCAPE);
  EXPECT_TRUE(window->pumpEvents(runtime));
  EXPECT_EQ(requests, (std::vector<AppRequest>{AppRequest::Close, AppRequest::Back}));
  hold = false;
  push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_CLOSE);
  EXPECT_FALSE(window->pumpEvents(runtime)) << "nobody held it off";
}

TEST_F(SdlWindowTest, ASystemQuitEndsTheLoopWhateverTheGameSays) {
  ScopedListener listener = runtime.addRequestListener([&](AppRequest r) {
    requests.push_back(r);
    return true;
  });
  push(SDL_QUIT);
  EXPECT_FALSE(window->pumpEvents(runtime));
  EXPECT_TRUE(requests.empty());
}

}  // namespace
}  // namespace hv
