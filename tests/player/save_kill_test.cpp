// Processes saving the player record and the score table are killed (SIGKILL) at random moments,
// alone or two at once on one folder: after every kill both files, and their previous versions,
// are whole versions that some save wrote. HARVORA_KILL_TEST_COUNT sets the kills (40 here;
// scripts/kill-test.sh runs 1,000).
#include "platform/device_clock.h"
#include "platform/files.h"
#include "platform/log.h"
#include "player/player_module.h"
#include "player/score_table.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>

namespace hv {
namespace {

namespace fs = std::filesystem;

int killCount() {
  const char* text = std::getenv("HARVORA_KILL_TEST_COUNT");
  const int count = text ? std::atoi(text) : 40;
  return count > 0 ? count : 40;
}

// Version v of the two files: the record has currency = tokens = v, the table 1 + v % 7 entries of
// v. Any mix of two versions, or a cut one, breaks this.
[[noreturn]] void saveForever(const fs::path& docs) {
  log::Capture quiet(true);
  Files files({.documentsDir = docs, .temporaryDir = docs.parent_path() / "tmp"});
  ManualDeviceClock clock(1'700'000'000);
  PlayerModule player(files, clock);
  player.init();
  int version = player.currency();
  for (;;) {
    ++version;
    player.setCurrency(version);
    player.setTokens(version);
    player.save();
    ScoreTable(std::vector<std::int64_t>(std::size_t(1 + version % 7), version)).save(files);
  }
}

// The version a file holds, or an explanation of why it is no whole version.
struct Found {
  std::optional<int> version;
  std::string problem;
};

Found versionOfRecord(const fs::path& file) {
  const SmallFile read = readSmallFile(file, 1 << 20);
  if (read.state == SmallFile::State::missing) return {};
  auto value = nlohmann::json::parse(read.text, nullptr, false);
  if (value.is_discarded() || !value.is_object()) return {std::nullopt, "not a JSON object: " + read.text};
  if (!value.contains("currency") || value["currency"] != value["tokens"] || value["boosters"].size() != 4)
    return {std::nullopt, "a mixed record: " + read.text};
  return {value["currency"].get<int>(), {}};
}

Found versionOfTable(const fs::path& file) {
  const SmallFile read = readSmallFile(file, 1 << 20);
  if (read.state == SmallFile::State::missing) return {};
  auto value = nlohmann::json::parse(read.text, nullptr, false);
  if (value.is_discarded() || !value.is_array() || value.empty())
    return {std::nullopt, "no table: " + read.text};
  const int version = value[0].get<int>();
  if (value.size() != std::size_t(1 + version % 7)) return {std::nullopt, "a cut table: " + read.text};
  for (const auto& entry : value)
    if (entry != version) return {std::nullopt, "a mixed table: " + read.text};
  return {version, {}};
}

void killWritersAtRandom(int writers) {
  test::TempDir root;
  const fs::path docs = root.path() / "docs";
  fs::create_directories(docs);
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> delayUs(200, 25'000);
  const int kills = killCount();
  int lastRecord = 0;
  int highest = 0;
  for (int k = 0; k < kills; ++k) {
    std::vector<pid_t> children;
    for (int w = 0; w < writers; ++w) {
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) saveForever(docs);
      children.push_back(child);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
    for (pid_t child : children) ::kill(child, SIGKILL);
    for (pid_t child : children) ::waitpid(child, nullptr, 0);

    SCOPED_TRACE("after kill " + std::to_string(k + 1));
    const fs::path record = docs / PlayerModule::fileName;
    const fs::path table = docs / ScoreTable::fileName;
    for (const auto& found : {versionOfRecord(record), versionOfRecord(Files::backupName(record)),
                              versionOfTable(table), versionOfTable(Files::backupName(table))}) {
      ASSERT_TRUE(found.problem.empty()) << found.problem;
    }
    const Found now = versionOfRecord(record);
    if (writers == 1 && now.version) {
      // One writer: a file never goes back to an older version.
      EXPECT_GE(*now.version, lastRecord);
      lastRecord = *now.version;
    }
    if (now.version) highest = std::max(highest, *now.version);
  }
  // The kills did land between saves that were made, or the test would prove nothing.
  EXPECT_GT(highest, 1);

  // And the game starts from what is left without a complaint about a broken file.
  log::Capture logs;
  Files files({.documentsDir = docs, .temporaryDir = root.path() / "tmp"});
  ManualDeviceClock clock(1'700'000'000);
  PlayerModule player(files, clock);
  player.init();
  EXPECT_EQ(player.currency(), player.tokens());
  EXPECT_TRUE(ScoreTable::load(files));
  EXPECT_FALSE(logs.contains("kept as")) << logs.lines().front();
}

TEST(SaveKillTest, OneWriterKilledAtRandomLeavesWholeFiles) {
  killWritersAtRandom(1);
}

TEST(SaveKillTest, TwoWritersOnOneFolderKilledAtRandomLeaveWholeFiles) {
  killWritersAtRandom(2);
}

}  // namespace
}  // namespace hv
