// A game that buys gem packs over and over is killed (SIGKILL) at random moments, and started
// again: every pack the store sold is credited exactly once, whichever step the kill fell between
// (the store's answer, the credit, the save, the finish). HARVORA_KILL_TEST_COUNT sets the kills
// (30 here; scripts/kill-test.sh runs more).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "online/account.h"
#include "online/store_module.h"
#include "platform/anim/frame_clock.h"
#include "platform/anim/timers.h"
#include "platform/device_clock.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/services/activity_indicator.h"
#include "platform/services/recording_alerts.h"
#include "platform/services/sandbox_store.h"
#include "player/player_module.h"
#include "support/temp_dir.h"

namespace hv {
namespace {

namespace fs = std::filesystem;

constexpr int kStartGems = 20;
constexpr int kPackGems = 22;
const std::vector<std::pair<std::string, std::string>> kProducts = {{"k.pack1", "$0.99"}};

int killCount() {
  const char* text = std::getenv("HARVORA_KILL_TEST_COUNT");
  const int count = text ? std::atoi(text) : 30;
  return count > 0 ? count : 30;
}

// One run of the game on the folder: the player record, the sandbox store and the gem store,
// started as the application starts them (open purchases are handled in init).
struct GameRun {
  FrameClock frameClock;
  Timers timers{frameClock};
  Files files;
  ManualDeviceClock clock{1'700'000'000};
  PlayerModule player{files, clock};
  SandboxStore sandbox;
  RecordingAlerts alerts;
  RecordingActivityIndicator indicator;
  OfflineAccount account;
  StoreModule store;

  explicit GameRun(const fs::path& docs)
      : files({.documentsDir = docs, .temporaryDir = docs.parent_path() / "tmp"}),
        sandbox({.products = kProducts, .files = &files}),
        store(StoreModuleContext{.timers = timers,
                                 .platformStore = sandbox,
                                 .player = player,
                                 .account = account,
                                 .alerts = alerts,
                                 .indicator = indicator,
                                 .packageIdentifier = "k"}) {
    player.init();
    store.init();
  }
};

// Notes a purchase the store is about to approve, on disk before the approval.
void note(const fs::path& log, const std::string& identifier) {
  const std::string line = identifier + "\n";
  const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (fd < 0) std::_Exit(3);
  if (::write(fd, line.data(), line.size()) != ssize_t(line.size())) std::_Exit(3);
  ::fsync(fd);
  ::close(fd);
}

[[noreturn]] void buyForever(const fs::path& docs, const fs::path& log) {
  log::Capture quiet(true);
  GameRun game(docs);
  for (std::size_t request = 0;; ++request) {
    game.sandbox.purchase("k.pack1");
    note(log, game.sandbox.requests().at(request).identifier);
    game.sandbox.approve(request);
  }
}

std::vector<std::string> lines(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> out;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream stream(text);
  std::string line;
  // A line cut by the kill has no end and was never followed by an approval.
  while (std::getline(stream, line)) {
    if (!stream.eof()) out.push_back(line);
  }
  return out;
}

std::set<std::string> idsIn(const nlohmann::json& list, const char* key = nullptr) {
  std::set<std::string> ids;
  if (!list.is_array()) return ids;
  for (const auto& entry : list) ids.insert(key ? entry.value(key, "") : entry.get<std::string>());
  return ids;
}

TEST(PurchaseKillTest, EveryPackSoldIsCreditedOnceWhereverTheGameIsKilled) {
  test::TempDir root;
  const fs::path docs = root.path() / "docs";
  const fs::path log = root.path() / "approved.log";
  fs::create_directories(docs);
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> delayUs(500, 80'000);
  std::size_t noted = 0;  // purchases noted by earlier runs
  int sold = 0;
  for (int k = 0; k < killCount(); ++k) {
    SCOPED_TRACE("after kill " + std::to_string(k + 1));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) buyForever(docs, log);
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the buying run stopped by itself: " << status;

    const auto approved = lines(log);
    ASSERT_GE(approved.size(), noted);
    sold += int(approved.size() - noted);
    if (approved.size() > noted) {
      // The last one noted was sold only if the store got as far as keeping it open.
      log::Capture quiet;
      Files files({.documentsDir = docs, .temporaryDir = root.path() / "tmp"});
      const auto open =
          idsIn(files.load(SandboxStore::fileName).value_or(nlohmann::json{})["open"], "identifier");
      const auto credited =
          idsIn(files.load(PlayerModule::fileName).value_or(nlohmann::json{})["creditedPurchases"]);
      if (!open.contains(approved.back()) && !credited.contains(approved.back())) --sold;
    }
    noted = approved.size();

    log::Capture logs;
    GameRun restart(docs);
    EXPECT_EQ(restart.player.currency(), kStartGems + kPackGems * sold) << sold << " packs sold";
    EXPECT_TRUE(restart.sandbox.openTransactions().empty());
    EXPECT_FALSE(logs.contains("kept as")) << "no save file was broken";
    if (::testing::Test::HasFailure()) return;
  }
  // The kills did land between purchases that were made, or the test would prove nothing.
  ::testing::Test::RecordProperty("packsSold", sold);
  EXPECT_GT(sold, 0);
}

}  // namespace
}  // namespace hv
