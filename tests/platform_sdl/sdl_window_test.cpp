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

// Without a window manager SDL's fullscreen would report the screen's size for a window that
// keeps its own; the window then fills the screen itself, so its real size is what SDL reports.
TEST(SdlWindowFullscreenTest, WithoutAWindowManagerTheWindowFillsTheScreenItself) {
  using Way = SdlWindow::FullscreenWay;
  struct Case {
    std::optional<bool> hasWindowManager;
    Way way;
  };
  const Case cases[] = {{false, Way::FillScreen}, {true, Way::Sdl}, {std::nullopt, Way::Sdl}};
  for (const auto& c : cases)
    EXPECT_EQ(SdlWindow::fullscreenWayFor(c.hasWindowManager), c.way) << c.hasWindowManager.value_or(-1);
}

TEST_F(SdlWindowTest, TheRealSizeIsTheSizeTheWindowHas) {
  SDL_SetWindowSize(window->window(), 500, 900);
  window->pumpEvents(runtime);
  const SDL_Point size = window->realSize();
  EXPECT_EQ(size.x, 500);
  EXPECT_EQ(size.y, 900);
}

}  // namespace
}  // namespace hv
