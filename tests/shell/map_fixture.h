#pragma once
// The map on a headless runtime: the shell fixture's player, settings and folders, the real level
// catalogue (or the whole map's worth of levels made from it), a recording account, and the
// map's hooks noted in order.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "levels/level_catalogue_loader.h"
#include "online/account.h"
#include "player/score_table.h"
#include "shell/level_select_scene.h"
#include "shell_fixture.h"

namespace hv::test {

class MapTest : public ShellTest {
 protected:
  MapTest() {
    // The shell fixture's board would stand over the scenes and take their touches.
    root->removeSelf();
    auto loaded = loadLevelCatalogue(std::filesystem::path(HARVORA_BUILD_DIR) / "res" / "levels");
    catalogue = std::move(*loaded.catalogue);
    rt.scenes().registerScene("LevelSelectScene", [this](const SceneParams& params) {
      return std::make_shared<LevelSelectScene>(mapContext(), params);
    });
  }

  // Every level of the map, the catalogue's levels over again.
  void useWholeMap() {
    const auto written = catalogue.levels;
    catalogue.levels.clear();
    for (int i = 0; i < kMapLevelCount; ++i)
      catalogue.levels.push_back(written[std::size_t(i) % written.size()]);
  }

  LevelSelectContext mapContext() {
    return {.menus = context(),
            .catalogue = catalogue,
            .files = files,
            .player = player,
            .account = &account,
            .friends = [this] { return friends; },
            .self = [] { return MapFriend{.fbID = "777", .name = "Me"}; },
            .askForRating =
                [this](Group& parent, std::function<void()> onComplete) {
                  if (!rateDue) return false;
                  events.push_back("rate");
                  rateDone = std::move(onComplete);
                  (void)parent;
                  return true;
                },
            .playLevel = [this](int level) { events.push_back("play " + std::to_string(level)); },
            .mailWaiting = [this] { return mailWaiting; },
            .mailSeen = [this] { events.push_back("mail seen"); },
            .askToQuit = [this] { events.push_back("ask to quit"); }};
  }

  void writeScores(const std::vector<std::int64_t>& scores) { ASSERT_TRUE(ScoreTable(scores).save(files)); }
  std::vector<std::int64_t> savedScores() {
    auto table = ScoreTable::load(files);
    return table ? table->scores() : std::vector<std::int64_t>{};
  }

  // Opens the map as a scene, with the parameters given, and lets the change finish.
  LevelSelectScene& openMap(SceneParams params = {}) {
    EXPECT_TRUE(rt.scenes().gotoScene("LevelSelectScene", std::move(params)));
    rt.advanceFrames(5);
    return *static_cast<LevelSelectScene*>(rt.scenes().current());
  }
  LevelSelectScene& scene() { return *static_cast<LevelSelectScene*>(rt.scenes().current()); }

  Group* popupNamed(const std::string& name) { return dynamic_cast<Group*>(rt.find(name)); }
  int playPopupLevel() {
    Group* popup = popupNamed("PlayGamePopup");
    auto* title = popup ? dynamic_cast<Text*>(popup->findByName("title")) : nullptr;
    return title ? std::stoi(title->text().substr(6)) : 0;
  }
  // Taps the middle of the named object inside the named group.
  void tapIn(const std::string& group, const std::string& name) {
    Group* g = popupNamed(group);
    ASSERT_NE(g, nullptr) << group;
    DisplayObject* o = g->findByName(name);
    ASSERT_NE(o, nullptr) << name;
    const Bounds b = o->contentBounds();
    rt.tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
  }
  Point nodeOnScreen(int area) { return HeadlessRuntime::positionOf(*scene().area(area).node); }

  LevelCatalogue catalogue;
  RecordingAccount account;
  std::vector<MapFriend> friends;
  bool rateDue = false;
  bool mailWaiting = false;
  std::function<void()> rateDone;
};

}  // namespace hv::test
