#pragma once
// A player record on a fresh documents directory with a clock the test sets to exact seconds.
#include "platform/device_clock.h"
#include "platform/files.h"
#include "platform/log.h"
#include "player/player_module.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>

namespace hv::test {

inline constexpr std::int64_t T = 1'700'000'000;

class PlayerTest : public ::testing::Test {
 protected:
  TempDir root;
  Files files{{.documentsDir = root.path() / "docs", .temporaryDir = root.path() / "tmp"}};
  ManualDeviceClock clock{T};
  log::Capture logs;

  std::filesystem::path playerFile() const { return files.documentsPath(PlayerModule::fileName); }

  void writePlayerFile(const nlohmann::json& record) {
    ASSERT_TRUE(files.save(PlayerModule::fileName, record));
  }

  // The record on disk once the saves written in the background have landed.
  nlohmann::json readPlayerFile() const {
    files.collectSaves(true);
    return nlohmann::json::parse(readText(playerFile()));
  }

  // A new run of the game: a new record that loads what the last one left.
  std::unique_ptr<PlayerModule> start() {
    auto player = std::make_unique<PlayerModule>(files, clock);
    player->init();
    return player;
  }

  // Start-up as the game runs it: load, then spend a life left at stake by the previous run.
  std::unique_ptr<PlayerModule> startUp() {
    auto player = start();
    if (player->usedLifeAt()) {
      player->useLife();
      player->renewLivesNotification();
    }
    return player;
  }
};

}  // namespace hv::test
