// The gem store as the application builds it: the sandbox store of the configuration, started
// after the player record so that a purchase the last run left open is credited as the game starts,
// and the alert the player confirms a purchase in.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/app_context.h"
#include "platform/display/text.h"
#include "platform/log.h"
#include "platform/services/sandbox_store.h"
#include "support/tap.h"
#include "support/temp_dir.h"

namespace hv {
namespace {

// Runs the application with a sandbox store of two products and follows a purchase from request to
// credited gems. The files in the temporary data folder are all that passes from one application
// to the next, so a purchase left open is set up by writing the store's file before start(). What
// the player would see is read from the stage by object name, and alerts are answered by tapping
// their buttons. An empty alert title stands for no alert.
class AppStoreTest : public ::testing::Test {
 protected:
  test::TempDir docs;
  log::Capture logs;
  std::unique_ptr<AppContext> app;

  void start() {
    AppOptions options{.headless = true,
                       .dataDir = docs.path(),
                       .resourceDir = std::filesystem::path(HARVORA_BUILD_DIR) / "res",
                       .sound = false};
    options.services.packageIdentifier = "com.example.harvora";
    // The identifiers begin with the package identifier set above; the tests name the products by
    // these full strings.
    options.services.storeProducts = {{"com.example.harvora.pack1", "$0.99"},
                                      {"com.example.harvora.pack2", "$4.99"}};
    app = std::make_unique<AppContext>(options);
    app->start();
    run(10);
  }
  void run(int frames) {
    for (int i = 0; i < frames; ++i) app->runtime().frame();
  }
  nlohmann::json readJson(std::string_view name) {
    return nlohmann::json::parse(test::readText(docs.path() / name));
  }
  std::string alertTitle() {
    auto* title = dynamic_cast<Text*>(app->runtime().stage().findByName("alert_title"));
    return title ? title->text() : "";
  }
  void press(const std::string& button) {
    DisplayObject* object = app->runtime().stage().findByName(button);
    ASSERT_NE(object, nullptr) << button;
    test::tapMiddle(app->runtime(), *object);
  }
};

TEST_F(AppStoreTest, APurchaseLeftOpenByTheLastRunIsCreditedOnceAsTheGameStarts) {
  test::writeText(docs.path() / "player_data.json", R"({"currency": 4})");
  test::writeText(
      docs.path() / std::string(SandboxStore::fileName),
      R"({"open": [{"identifier": "sandbox-1", "productIdentifier": "com.example.harvora.pack2"}]})");
  start();
  // The record held 4 gems and the open purchase of pack2 adds 120, which makes 124. The same sum
  // must be in the saved file, and the store's list of open purchases must be empty.
  EXPECT_EQ(app->player().currency(), 124);
  EXPECT_EQ(readJson("player_data.json")["currency"], 124);
  EXPECT_EQ(readJson(SandboxStore::fileName)["open"], nlohmann::json::array());
  EXPECT_EQ(alertTitle(), "Gems Added");
  EXPECT_EQ(app->store().items()[1].price, "$4.99");

  app.reset();
  // The second start reads the files the first one left. With no purchase open any more, the gems
  // stay at 124 and no alert appears; a purchase left in the list would be credited again.
  start();
  EXPECT_EQ(app->player().currency(), 124);
  EXPECT_EQ(alertTitle(), "");
}

TEST_F(AppStoreTest, ThePlayerConfirmsASandboxPurchaseInTheTestPurchaseAlert) {
  start();
  app->store().purchaseItem("com.example.harvora.pack1", {});
  // The indicator shows from the request until the player has answered the alert.
  EXPECT_TRUE(app->activityIndicator().isShowing());
  run(30);
  EXPECT_EQ(alertTitle(), "TEST PURCHASE");
  press("alert_button_1");  // "Buy"
  run(2);
  EXPECT_FALSE(app->activityIndicator().isShowing());
  // No player record was written, so this is a new player's balance with pack1 added.
  EXPECT_EQ(app->player().currency(), 42);
  EXPECT_EQ(alertTitle(), "Gems Added");
  press("alert_button_0");
  run(2);
  EXPECT_EQ(alertTitle(), "");
}

}  // namespace
}  // namespace hv
