// The application's settings and music at start-up and into a level, on the silent audio.
#include <gtest/gtest.h>

#include "app/app_context.h"
#include "platform/log.h"
#include "support/temp_dir.h"

namespace hv {
namespace {

constexpr const char* kMap = "audio/level_select_music.mp3";
constexpr const char* kGame = "audio/game_music.mp3";

class AppMusicTest : public ::testing::Test {
 protected:
  test::TempDir docs;
  log::Capture logs;

  // Has to be called before open(), because the settings are read while the AppContext is built.
  void writeSettings(const char* text) { test::writeText(docs.path() / "settings_data.json", text); }

  // A fresh context on the test's own data folder, without window or sound device, set to go to
  // level 1.
  std::unique_ptr<AppContext> open() {
    return std::make_unique<AppContext>(
        AppOptions{.headless = true,
                   .dataDir = docs.path(),
                   .level = 1,
                   .resourceDir = std::filesystem::path(HARVORA_BUILD_DIR) / "res",
                   .sound = false});
  }
  // Drives the frame loop by hand, so fades advance with the frames and not with real time; 180
  // frames are three seconds.
  static void run(AppContext& app, int frames) {
    for (int i = 0; i < frames; ++i) app.runtime().frame();
  }
};

TEST_F(AppMusicTest, TheMapMusicStartsAndTheLevelCrossfadesToTheGameMusic) {
  auto app = open();
  Audio& audio = app->audio();
  // The map music is already on its channel before start() is called.
  EXPECT_EQ(audio.soundOn(31), kMap);
  EXPECT_EQ(app->backgroundMusic().slot(), 1);

  app->start();
  run(*app, 2);
  EXPECT_EQ(app->backgroundMusic().slot(), 2);
  EXPECT_EQ(audio.soundOn(32), kGame);
  EXPECT_TRUE(audio.isFading(31));
  run(*app, 180);  // three seconds
  EXPECT_FALSE(audio.isChannelActive(31));
  EXPECT_EQ(audio.soundOn(32), kGame);
  EXPECT_EQ(audio.heardVolume(32), 1.0f);
}

TEST_F(AppMusicTest, MusicSwitchedOffStartsMutedAndSoundsOffPlaysNoEffect) {
  writeSettings(R"({"sounds": false, "music": false, "notifications": true, "hints": true})");
  auto app = open();
  EXPECT_FALSE(app->settings().sounds);
  EXPECT_TRUE(app->backgroundMusic().isMuted());
  app->start();
  run(*app, 180);
  Audio& audio = app->audio();
  // Muted music still takes its channel and its track, so switching it on later needs no new
  // start.
  EXPECT_EQ(audio.soundOn(32), kGame);
  EXPECT_EQ(audio.heardVolume(32), 0.0f);
  app->soundEffects().PlaySoundEffect("btn_press");
  // Channel 1 is still free, so the effect was not started at all, rather than played silently.
  EXPECT_EQ(audio.lowestFreeChannel(), 1);

  // The settings popup's switches, as it will turn them.
  app->settings().changeValue("sounds", true);
  app->settings().changeValue("music", true);
  // Changing the setting does not reach the music by itself here; mute() takes the opposite of the
  // switch.
  app->backgroundMusic().mute(!app->settings().music);
  EXPECT_EQ(audio.heardVolume(32), 1.0f);
  // An effect plays at most once per frame for its id, so the second press is asked for in a new
  // frame.
  run(*app, 1);
  app->soundEffects().PlaySoundEffect("btn_press");
  EXPECT_EQ(audio.soundOn(1), "audio/button_press.mp3");
}

}  // namespace
}  // namespace hv
