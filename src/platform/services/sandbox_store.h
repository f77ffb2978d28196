#pragma once
// The desktop's in-app store: a sandbox that sells the products of the configuration at the
// prices written there. Each purchase is confirmed by the player in an alert marked TEST
// PURCHASE; no money changes hands. A purchased transaction stays open in "sandbox_store.json"
// until the game finishes it, and is handed over again at the next start, as a phone's store does.
//
// Tests script it: with no alerts, a purchase waits in requests() until the test approves,
// cancels or fails it (in any order, late, or twice), and deliver() hands over any transaction,
// such as one for a product nobody asked for. With no products at all every purchase fails with
// kStoreUnavailable.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/services/in_app_store.h"

namespace hv {

class Alerts;
class Files;

class SandboxStore final : public InAppStore {
 public:
  static constexpr std::string_view fileName = "sandbox_store.json";
  static constexpr std::size_t kMaxOpenTransactions = 64;
  static constexpr std::size_t kMaxIdentifierLength = 128;
  static constexpr std::string_view kAlertTitle = "TEST PURCHASE";

  struct Options {
    std::vector<std::pair<std::string, std::string>> products;  // id -> price text
    Alerts* alerts = nullptr;      // where the player confirms; none: the test answers
    const Files* files = nullptr;  // keeps the open transactions; none: they live in memory only
  };

  struct Request {
    std::string productId;
    std::string identifier;  // of the transaction that answers it
  };

  explicit SandboxStore(Options options);

  void start(Listener listener) override;
  void loadProducts(const std::vector<std::string>& ids, ProductsLoaded done) override;
  void purchase(const std::string& productId) override;
  void finishTransaction(const StoreTransaction& transaction) override;

  // Purchases asked for, in order; each may be answered any number of times.
  const std::vector<Request>& requests() const { return requests_; }
  bool approve(std::size_t request);
  bool cancel(std::size_t request);
  bool fail(std::size_t request, std::string message, std::string errorType = "0");
  // Hands the listener a transaction as it is (the purchased ones are kept open first).
  void deliver(const StoreTransaction& transaction);

  const std::vector<StoreTransaction>& openTransactions() const { return open_; }
  const std::vector<StoreTransaction>& finished() const { return finished_; }

 private:
  const std::string* priceOf(std::string_view productId) const;
  std::string newIdentifier();
  void load();
  void save() const;

  Options options_;
  Listener listener_;
  std::vector<Request> requests_;
  std::vector<StoreTransaction> open_;
  std::vector<StoreTransaction> finished_;
  std::string run_;  // a token of this run, so identifiers never repeat across runs
  std::uint64_t next_ = 1;
};

}  // namespace hv
