// The application's sound effects keep to one play of an id per frame across the whole frame:
// the touches that start it and the timers and tweens that follow them.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/app_context.h"
#include "platform/audio_silent.h"
#include "platform/log.h"
#include "support/temp_dir.h"

namespace hv {
namespace {

class AppSoundEffectsTest : public ::testing::Test {
 protected:
  test::TempDir docs;
  log::Capture logs;
  AppContext app{AppOptions{.headless = true,
                            .dataDir = docs.path(),
                            .level = 1,
                            .resourceDir = std::filesystem::path(HARVORA_BUILD_DIR) / "res",
                            .sound = false}};

  int plays(std::string_view file) {
    const auto& all = dynamic_cast<SilentAudio&>(app.audio()).plays();
    return int(std::count_if(all.begin(), all.end(), [&](const auto& p) { return p.logical == file; }));
  }
};

TEST_F(AppSoundEffectsTest, AnEffectAskedForByATouchAndATimerOfOneFramePlaysOnce) {
  Runtime& runtime = app.runtime();
  runtime.touches().addRuntimeListener([&](const TouchEvent&) {
    app.soundEffects().PlaySoundEffect("pop");
    return true;
  });
  runtime.timers().after(0, [&] { app.soundEffects().PlaySoundEffect("pop"); });
  runtime.tweens().wait(0, [&] { app.soundEffects().PlaySoundEffect("pop"); });
  runtime.queueTouch({});
  runtime.frame();
  EXPECT_EQ(plays("audio/pop.mp3"), 1);
  runtime.queueTouch({});
  runtime.frame();
  EXPECT_EQ(plays("audio/pop.mp3"), 2) << "the next frame plays it again";
}

}  // namespace
}  // namespace hv
