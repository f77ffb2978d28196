#pragma once
// A headless runtime with a scene root, a catalogue of two levels, a documents folder, a player
// record and the popups' way out noted in order with the scene's clean-up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ingame/popup_context.h"
#include "levels/level_catalogue.h"
#include "platform/device_clock.h"
#include "platform/display/font_metrics.h"
#include "platform/files.h"
#include "platform/headless_runtime.h"
#include "platform/log.h"
#include "player/player_module.h"
#include "support/temp_dir.h"
#include "ui/sprite_sheets.h"

namespace hv::test {

class PopupTest : public ::testing::Test {
 protected:
  PopupTest() {
    for (int n = 1; n <= 2; ++n) {
      LevelDefinition level;
      level.number = n;
      level.Stars = {1000, 2000, 3000};
      catalogue.levels.push_back(level);
    }
    root = rt.display().group(&rt.stage());
    // What lies behind a popup: the board, which must not get touches while a popup stands.
    auto board = rt.display().rect(root.get(), 320, 568, 640, 1136);
    board->setTouchListener([this](const TouchEvent& e) {
      if (e.phase == TouchPhase::Began) ++boardTouches;
      return true;
    });
    player.notifications.add = [this](std::string_view type, std::int64_t seconds) {
      events.push_back("notify " + std::string(type) + " in " + std::to_string(seconds));
    };
    player.notifications.cancelType = [this](std::string_view type) {
      events.push_back("cancel " + std::string(type));
    };
    player.init();
  }

  PopupContext context() {
    return {.ui = {rt, [this](std::string_view id, float) { sounds.emplace_back(id); }},
            .catalogue = catalogue,
            .files = &files,
            .player = &player,
            .gotoLevelSelect =
                [this](const LevelSelectParams& p) {
                  events.push_back("map " + (p.Level ? std::to_string(*p.Level) : std::string("-")) +
                                   (p.showPlay ? " play" : ""));
                },
            .logEvent =
                [this](std::string_view event, const nlohmann::json& fields) {
                  events.push_back(std::string(event) + " " + fields.dump());
                }};
  }

  std::function<void()> cleanup() {
    return [this] { events.push_back("cleanup"); };
  }

  // Taps the centre of the named object (a button of the open popup).
  void tapOn(const std::string& name) {
    DisplayObject* object = rt.find(name);
    ASSERT_NE(object, nullptr) << name;
    const Bounds b = object->contentBounds();
    rt.tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
  }

  std::vector<std::string> eventsWithout(std::string_view prefix) const {
    std::vector<std::string> out;
    for (const auto& e : events) {
      if (e.rfind(prefix, 0) != 0) out.push_back(e);
    }
    return out;
  }

  log::Capture logs;
  // The game's own frames, so buttons have their real sizes and places.
  Resources resources{std::filesystem::path(HARVORA_BUILD_DIR) / "res", std::string(gameSprites)};
  ApproximateFontMetrics metrics;
  HeadlessRuntime rt{{640, 1136}, resources, metrics};
  TempDir dir;
  Files files{
      {.resourceDir = dir.path(), .documentsDir = dir.path() / "docs", .temporaryDir = dir.path() / "tmp"}};
  ManualDeviceClock clock{1'700'000'000};
  PlayerModule player{files, clock};
  LevelCatalogue catalogue;
  std::shared_ptr<Group> root;
  std::vector<std::string> events;
  std::vector<std::string> sounds;
  int boardTouches = 0;
};

}  // namespace hv::test
