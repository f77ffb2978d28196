// The desktop's sandbox store: prices from the configuration, the TEST PURCHASE alert, and
// purchased transactions kept open on disk until they are finished.
#include "platform/services/sandbox_store.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/log.h"
#include "platform/services/recording_alerts.h"
#include "support/temp_dir.h"

namespace hv {
namespace {

// The products on sale. The tests also ask for g.pack7 and g.pack9, which must stay out of this
// list.
const std::vector<std::pair<std::string, std::string>> kProducts = {{"g.pack1", "$0.99"},
                                                                    {"g.pack2", "$4.99"}};

// The stores are created inside the tests and get pointers to these members, so each store is gone
// before the fixture is. A store started with listener() reports into heard, which several stores
// in one test may share; tests clear it between runs.
class SandboxStoreTest : public ::testing::Test {
 protected:
  // Must stay above files, which builds its paths from this directory.
  test::TempDir dir;
  Files files{
      {.resourceDir = dir.path(), .documentsDir = dir.path() / "docs", .temporaryDir = dir.path() / "tmp"}};
  RecordingAlerts alerts;
  log::Capture logs;
  std::vector<StoreTransaction> heard;
  InAppStore::Listener listener() {
    return [this](const StoreTransaction& t) { heard.push_back(t); };
  }
};

TEST_F(SandboxStoreTest, LoadsThePricesOfTheProductsItSells) {
  SandboxStore store({.products = kProducts});
  std::vector<StoreProduct> answer;
  // The answer follows the order of the question, not of the configuration, and leaves out the
  // unknown g.pack9 without an error: three names asked, two products back.
  store.loadProducts({"g.pack2", "g.pack9", "g.pack1"},
                     [&](std::vector<StoreProduct> p) { answer = std::move(p); });
  ASSERT_EQ(answer.size(), 2u);
  EXPECT_EQ(answer[0].productIdentifier, "g.pack2");
  EXPECT_EQ(answer[0].localizedPrice, "$4.99");
  EXPECT_EQ(answer[1].productIdentifier, "g.pack1");
}

TEST_F(SandboxStoreTest, ThePlayerConfirmsInATestPurchaseAlert) {
  SandboxStore store({.products = kProducts, .alerts = &alerts});
  store.start(listener());
  store.purchase("g.pack2");
  ASSERT_EQ(alerts.calls().size(), 1u);
  EXPECT_EQ(alerts.calls()[0].title, "TEST PURCHASE");
  EXPECT_NE(alerts.calls()[0].message.find("$4.99"), std::string::npos);
  EXPECT_EQ(alerts.calls()[0].buttons, (std::vector<std::string>{"Cancel", "Buy"}));
  EXPECT_TRUE(heard.empty()) << "nothing until the player answers";
  // The first number picks the alert in the order shown, the second its button: 1 is "Buy" here,
  // and 0 in the later call is "Cancel".
  alerts.answer(0, 1);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].state, "purchased");
  EXPECT_EQ(heard[0].productIdentifier, "g.pack2");

  store.purchase("g.pack1");
  alerts.answer(1, 0);
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[1].state, "failed");
  EXPECT_EQ(heard[1].errorType, "-1005") << "a cancel, as the phone stores report one";
  // A failed purchase gets an identifier of its own too.
  EXPECT_NE(heard[0].identifier, heard[1].identifier);
}

// The first pass has no products at all and must report the store as unavailable; the second has
// products, but not this one. Both report from within purchase() without showing an alert.
TEST_F(SandboxStoreTest, WithoutProductsOrForAnUnknownOneThePurchaseFailsAtOnce) {
  for (const bool none : {true, false}) {
    heard.clear();
    SandboxStore store({.products = none ? decltype(kProducts){} : kProducts, .alerts = &alerts});
    store.start(listener());
    store.purchase("g.pack7");
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].state, "failed");
    // The code for a cancel must not be used here, or a caller could not tell a failure from the
    // player's own choice.
    EXPECT_NE(heard[0].errorType, "-1005");
    if (none) {
      EXPECT_EQ(heard[0].errorString, kStoreUnavailable);
    }
    EXPECT_FALSE(heard[0].errorString.empty());
    EXPECT_TRUE(alerts.calls().empty()) << "nothing to confirm";
  }
}

// Each block is one run of the game. The stores share nothing but the files in the documents
// directory, so what a later one knows it has read from disk.
TEST_F(SandboxStoreTest, APurchasedTransactionStaysOpenUntilFinishedAcrossRuns) {
  std::string identifier;
  {
    SandboxStore store({.products = kProducts, .files = &files});
    store.start(listener());
    store.purchase("g.pack1");
    // No alerts are configured in this test, so the purchase waits until approve() confirms it by
    // its position.
    store.approve(0);
    identifier = heard.at(0).identifier;
  }
  heard.clear();
  {
    SandboxStore store({.products = kProducts, .files = &files});
    store.start(listener());
    // start() itself hands over the open transaction, with its old identifier and still
    // "purchased", before any new purchase is made.
    ASSERT_EQ(heard.size(), 1u) << "handed over again at the next start";
    EXPECT_EQ(heard[0].identifier, identifier);
    EXPECT_EQ(heard[0].state, "purchased");
    // Only finishing closes the transaction; the third store below must then hear nothing at its
    // start.
    store.finishTransaction(heard[0]);
    EXPECT_TRUE(store.openTransactions().empty());
  }
  heard.clear();
  SandboxStore store({.products = kProducts, .files = &files});
  store.start(listener());
  EXPECT_TRUE(heard.empty());
  // A new run never repeats an identifier of an earlier one.
  store.purchase("g.pack1");
  store.approve(0);
  // Nothing was open when this store started, so the list of open transactions cannot be what
  // keeps the identifiers apart.
  EXPECT_NE(heard.at(0).identifier, identifier);
}

TEST_F(SandboxStoreTest, ABrokenFileOfOpenTransactionsIsSetAsideAndNothingIsHandedOver) {
  // Four kinds of damage: a text where the list belongs, an entry whose identifier is a number, a
  // top level that is not an object, and JSON cut off in the middle.
  for (const std::string text :
       {R"({"open": "lots"})", R"({"open": [{"identifier": 7}]})", "[1, 2]", "{\"open\": ["}) {
    heard.clear();
    // Emptied on each pass, or a line logged for an earlier text would satisfy the check for a
    // later one.
    logs.clear();
    test::writeText(dir.path() / "docs" / std::string(SandboxStore::fileName), text);
    SandboxStore store({.products = kProducts, .files = &files});
    store.start(listener());
    EXPECT_TRUE(heard.empty()) << text;
    EXPECT_FALSE(logs.lines().empty()) << text;
  }
}

}  // namespace
}  // namespace hv
