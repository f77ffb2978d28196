/*
 * Tests on this fixture share a 640 by 1136 stage with a touch-catching board at the bottom of the
 * root group. A test builds its screen into that root through ui, moves time and touches through
 * rt, and reads the outcome from sounds, events and behindTouches, which callbacks fill. Several
 * members are built from earlier ones, so the order of declaration matters.
 */
#pragma once
// A headless runtime with the game's own pictures, a scene root, a temporary documents folder, a
// player record on a hand-set clock, the settings, a particle system, and the popups' hooks noted
// in order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/device_clock.h"
#include "platform/display/font_metrics.h"
#include "platform/files.h"
#include "platform/headless_runtime.h"
#include "platform/log.h"
#include "platform/particles/particle_system.h"
#include "player/player_module.h"
#include "player/settings.h"
#include "shell/menu_popup_context.h"
#include "support/temp_dir.h"
#include "ui/sprite_sheets.h"

namespace hv::test {

class ShellTest : public ::testing::Test {
 protected:
  ShellTest() {
    root = rt.display().group(&rt.stage());
    auto board = rt.display().rect(root.get(), 320, 568, 640, 1136);
    // Counts Began alone, so a tap that falls through to the board adds one, not one for each
    // phase.
    board->setTouchListener([this](const TouchEvent& e) {
      if (e.phase == TouchPhase::Began) ++behindTouches;
      return true;
    });
    player.init();
    settings.init();
  }

  MenuPopupContext context() {
    // The callbacks capture this and particles goes in by address, so the context must not outlive
    // the fixture.
    return {.ui = ui,
            .settings = settings,
            .particles = &particles,
            .device = {.platformVersion = "12.4",
                       .appVersion = "1.2.0",
                       .deviceId = "dev-77",
                       .architecture = "arm64"},
            .accountId = "acct9",
            .addresses = {.supportMail = "help@example.test",
                          .website = "https://maker.example.test/",
                          .facebookPage = "https://facebook.example.test/harvora"},
            .openAddress = [this](const std::string& a) { events.push_back("open " + a); },
            .notificationsSwitched = [this](bool on) { events.push_back(on ? "notify on" : "notify off"); }};
  }

  // Taps the centre of the named object.
  void tapOn(const std::string& name) {
    // The assertion leaves only this helper when the name is not found; the calling test runs on.
    DisplayObject* object = rt.find(name);
    ASSERT_NE(object, nullptr) << name;
    const Bounds b = object->contentBounds();
    rt.tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
  }

  log::Capture logs;
  Resources resources{std::filesystem::path(HARVORA_BUILD_DIR) / "res", std::string(gameSprites)};
  ApproximateFontMetrics metrics;
  HeadlessRuntime rt{{640, 1136}, resources, metrics};
  ParticleSystem particles{rt};
  TempDir dir;
  Files files{
      {.resourceDir = dir.path(), .documentsDir = dir.path() / "docs", .temporaryDir = dir.path() / "tmp"}};
  // Moves only when a test advances it, apart from the time that rt runs.
  ManualDeviceClock clock{1'700'000'000};
  PlayerModule player{files, clock};
  SettingsModule settings{files};
  std::vector<std::string> sounds;
  UiContext ui{rt, [this](std::string_view id, float) { sounds.emplace_back(id); }};
  // Declared after rt, so this hold on the group is released before the runtime is destroyed.
  std::shared_ptr<Group> root;
  std::vector<std::string> events;
  int behindTouches = 0;
};

}  // namespace hv::test
