// An escaped error in a run that draws: the screen is kept as "error.jpg" in the temporary folder,
// a real JPEG of the content's size, and the game goes on drawing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/app_context.h"
#include "platform/log.h"
#include "platform/sdl/sdl_picture_loader.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/sdl/sdl_window.h"
#include "support/temp_dir.h"

namespace hv {
namespace {

// Runs the whole app with an offscreen window, lets a timer callback throw inside a frame, and
// checks what the error handling leaves behind. The text is looked for in the captured log, the
// picture's path comes through the `reportException` hook, and the file is then read from disk
// twice, as raw bytes and as a decoded picture. Last, the frame counter must still advance.
TEST(ErrorReport, KeepsTheScreenAsAJpegAndTheGameGoesOn) {
  test::TempDir docs;
  log::Capture logs;
  AppContext app(AppOptions{.headless = true,
                            .dataDir = docs.path(),
                            .resourceDir = std::filesystem::path(HARVORA_BUILD_DIR) / "res",
                            .sound = false});
  auto window = SdlWindow::open({.content = app.contentSize(), .offscreen = true});
  ASSERT_TRUE(window) << "the offscreen video driver did not start";
  SdlRenderer renderer(window->renderer(), app.contentSize(), app.resources());
  app.runtime().setRenderer(&renderer);
  app.start();
  std::filesystem::path picture;
  app.reportException = [&](const std::string&, const std::filesystem::path& file) { picture = file; };
  for (int i = 0; i < 60; ++i) app.runtime().frame();
  // Thrown from a timer, the error starts inside `frame()` and not in the test body; the frames
  // that follow let the timer fire.
  app.runtime().timers().after(1, [] { throw std::runtime_error("a crow in the wiring"); });
  for (int i = 0; i < 5; ++i) app.runtime().frame();

  EXPECT_TRUE(logs.contains("Handling the unhandled error >>> a crow in the wiring"));
  ASSERT_EQ(picture, app.files().temporaryPath("error.jpg"));
  std::ifstream in(picture, std::ios::binary);
  unsigned char magic[3] = {};
  in.read(reinterpret_cast<char*>(magic), 3);
  // Every JPEG starts with the marker FF D8, and the next marker starts with FF again, so the
  // extension alone cannot satisfy this.
  EXPECT_EQ(magic[0], 0xFF);
  EXPECT_EQ(magic[1], 0xD8);
  EXPECT_EQ(magic[2], 0xFF);
  const SdlPictureLoader::Picture decoded = SdlPictureLoader::decode(picture.string());
  ASSERT_NE(decoded.surface, nullptr) << decoded.error;
  EXPECT_EQ(decoded.surface->w, int(app.contentSize().width));
  EXPECT_EQ(decoded.surface->h, int(app.contentSize().height));
  SDL_FreeSurface(decoded.surface);

  const long long before = app.runtime().frameCount();
  for (int i = 0; i < 5; ++i) app.runtime().frame();
  EXPECT_EQ(app.runtime().frameCount(), before + 5);
  // `renderer` is declared after `app` and so destroyed before it; the runtime must let go of the
  // pointer first.
  app.runtime().setRenderer(nullptr);
}

}  // namespace
}  // namespace hv
