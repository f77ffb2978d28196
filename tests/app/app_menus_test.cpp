// The application hands the level's pause menu a way to its settings: a player reaches the
// switches from inside a level, and a switch turned there is saved at once.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "app/app_context.h"
#include "platform/log.h"
#include "support/temp_dir.h"

namespace hv {
namespace {

class AppMenusTest : public ::testing::Test {
 protected:
  test::TempDir docs;
  log::Capture logs;
  AppContext app{AppOptions{.headless = true,
                            .dataDir = docs.path(),
                            .level = 1,
                            .resourceDir = std::filesystem::path(HARVORA_BUILD_DIR) / "res",
                            .sound = false}};

  void frames(int n) {
    for (int i = 0; i < n; ++i) app.runtime().frame();
  }
  DisplayObject* find(std::string_view name) { return app.runtime().stage().findByName(name); }
  void tapOn(std::string_view name) {
    DisplayObject* object = find(name);
    ASSERT_NE(object, nullptr) << name;
    const Bounds b = object->contentBounds();
    TouchEvent e;
    e.x = (b.xMin + b.xMax) / 2;
    e.y = (b.yMin + b.yMax) / 2;
    e.phase = TouchPhase::Began;
    app.runtime().queueTouch(e);
    frames(1);
    e.phase = TouchPhase::Ended;
    app.runtime().queueTouch(e);
    frames(1);
  }
};

TEST_F(AppMenusTest, ThePauseMenusSettingsButtonOpensTheSwitchesThatSaveAtOnce) {
  app.start();
  frames(240);  // the banner and the first fill
  ASSERT_TRUE(app.runtime().sendRequest(AppRequest::Back));
  frames(60);
  ASSERT_NE(find("settings"), nullptr) << "the pause menu is open";
  tapOn("settings");
  frames(60);
  ASSERT_NE(find("SettingsPopup"), nullptr);
  ASSERT_TRUE(app.settings().music);
  tapOn("music_switch");
  frames(10);
  EXPECT_FALSE(app.settings().music);
  std::ifstream saved(docs.path() / "settings_data.json");
  ASSERT_TRUE(saved.good());
  EXPECT_EQ(nlohmann::json::parse(saved)["music"], false);
}

}  // namespace
}  // namespace hv
