#pragma once
// The gem store on the sandbox store in a documents folder, with a recording account, alerts and
// busy indicator, in a headless runtime with the game's frames. A run of the game (the files, the
// player record, the platform's store and the store module) can be ended and started again on
// the same folder, as a kill and a restart would.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "online/account.h"
#include "online/store_module.h"
#include "platform/device_clock.h"
#include "platform/display/font_metrics.h"
#include "platform/display/resources.h"
#include "platform/files.h"
#include "platform/headless_runtime.h"
#include "platform/log.h"
#include "platform/services/activity_indicator.h"
#include "platform/services/recording_alerts.h"
#include "platform/services/sandbox_store.h"
#include "player/player_module.h"
#include "shell/store_popup_context.h"
#include "support/temp_dir.h"
#include "ui/sprite_sheets.h"

namespace hv::test {

inline const std::vector<std::pair<std::string, std::string>> kSandboxProducts = {
    {"com.example.harvora.pack1", "$0.99"},
    {"com.example.harvora.pack2", "$4.99"},
    {"com.example.harvora.pack3", "$9.99"},
    {"com.example.harvora.pack4", "$19.99"}};

// A platform's store whose game was killed after crediting and before finishing: every finish is
// lost.
class KilledBeforeFinish final : public InAppStore {
 public:
  explicit KilledBeforeFinish(InAppStore& store) : store_(store) {}
  void start(Listener listener) override { store_.start(std::move(listener)); }
  void loadProducts(const std::vector<std::string>& ids, ProductsLoaded done) override {
    store_.loadProducts(ids, std::move(done));
  }
  void purchase(const std::string& productId) override { store_.purchase(productId); }
  void finishTransaction(const StoreTransaction&) override {}

 private:
  InAppStore& store_;
};

class StoreTest : public ::testing::Test {
 protected:
  // One run of the game on the documents folder.
  struct GameRun {
    Files files;
    PlayerModule player;
    SandboxStore sandbox;
    std::optional<KilledBeforeFinish> killed;
    std::optional<StoreModule> store;

    GameRun(StoreTest& t, const std::vector<std::pair<std::string, std::string>>& products,
            bool killBeforeFinish)
        : files({.resourceDir = t.dir.path(),
                 .documentsDir = t.dir.path() / "docs",
                 .temporaryDir = t.dir.path() / "tmp"}),
          player(files, t.clock),
          sandbox({.products = products, .files = &files}) {
      player.init();
      if (killBeforeFinish) killed.emplace(sandbox);
      store.emplace(StoreModuleContext{
          .timers = t.rt.timers(),
          .platformStore = killed ? static_cast<InAppStore&>(*killed) : static_cast<InAppStore&>(sandbox),
          .player = player,
          .account = t.account,
          .alerts = t.alerts,
          .indicator = t.indicator,
          .playSound = [&t](std::string_view id, float) { t.sounds.emplace_back(id); },
          .logEvent =
              [&t](std::string_view event, const nlohmann::json& fields) {
                t.events.push_back(std::string(event) + " " + fields.dump());
              },
          .packageIdentifier = "com.example.harvora"});
    }
  };

  log::Capture logs;
  Resources resources{std::filesystem::path(HARVORA_BUILD_DIR) / "res", std::string(gameSprites)};
  ApproximateFontMetrics metrics;
  HeadlessRuntime rt{{640, 1136}, resources, metrics};
  TempDir dir;
  ManualDeviceClock clock{1'700'000'000};
  RecordingAccount account;
  RecordingAlerts alerts;
  RecordingActivityIndicator indicator;
  std::vector<std::string> sounds;
  std::vector<std::string> events;
  std::unique_ptr<GameRun> game;
  std::shared_ptr<Group> root = rt.display().group(&rt.stage());

  // Ends the run that stands (without finishing anything it has not finished), then starts one on
  // the same folder with the player's gems set (when given) before the store starts.
  void startGame(std::optional<int> gems = std::nullopt, bool killBeforeFinish = false,
                 const std::vector<std::pair<std::string, std::string>>& products = kSandboxProducts) {
    game.reset();
    if (gems) {
      Files files({.resourceDir = dir.path(),
                   .documentsDir = dir.path() / "docs",
                   .temporaryDir = dir.path() / "tmp"});
      PlayerModule player(files, clock);
      player.init();
      player.setCurrency(*gems);
      ASSERT_TRUE(player.save());
    }
    game = std::make_unique<GameRun>(*this, products, killBeforeFinish);
    game->store->init();
  }

  PlayerModule& player() { return game->player; }
  StoreModule& store() { return *game->store; }
  SandboxStore& sandbox() { return game->sandbox; }
  const std::string& packId(int n) { return store().items().at(std::size_t(n - 1)).id; }

  // Asks for a pack and runs the 300 ms until the store has the request.
  void purchase(int pack, std::function<void()> onPurchase = {}) {
    store().purchaseItem(packId(pack), std::move(onPurchase));
    rt.advance(StoreModule::kSendDelayMs + 20);
  }
  // The alerts shown, as "title: message".
  std::vector<std::string> alertTexts() const {
    std::vector<std::string> out;
    for (const auto& a : alerts.calls()) out.push_back(a.title + ": " + a.message);
    return out;
  }
  int soundCount(const std::string& id) const { return int(std::count(sounds.begin(), sounds.end(), id)); }
  int savedGems() {
    auto saved = game->files.load(PlayerModule::fileName);
    return saved ? saved->value("currency", -1) : -1;
  }

  StorePopupContext popupContext() {
    return {.ui = {rt, [this](std::string_view id, float) { sounds.emplace_back(id); }},
            .store = store(),
            .player = player(),
            .account = account,
            .logEvent =
                [this](std::string_view event, const nlohmann::json& fields) {
                  events.push_back(std::string(event) + " " + fields.dump());
                },
            .indicator = &indicator};
  }
  // Taps the centre of the named object.
  void tapOn(const std::string& name, Group* within = nullptr) {
    DisplayObject* object = within ? within->findByName(name) : rt.find(name);
    ASSERT_NE(object, nullptr) << name;
    const Bounds b = object->contentBounds();
    rt.tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
  }
};

}  // namespace hv::test
