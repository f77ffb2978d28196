#pragma once
// The platform's in-app store: products loaded by id with their prices, purchases, and the
// transactions that answer them. Like the phone stores, it hands every transaction to the one
// listener given at start(), and keeps a purchased transaction open, handing it over again at the
// next start, until the game finishes it. So the game finishes a purchase only once its gems are
// safely saved.
//
//   store.start([&](const StoreTransaction& t) { ...; store.finishTransaction(t); });
//   store.loadProducts({"com.example.game.pack1"}, [&](std::vector<StoreProduct> products) { ... });
//   store.purchase("com.example.game.pack1");
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace hv {

struct StoreProduct {
  std::string productIdentifier;
  std::string localizedPrice;  // as the store shows it, "$0.99"
};

struct StoreTransaction {
  // "purchased", "cancelled", "failed" (or another state of the store).
  std::string state;
  std::string productIdentifier;
  std::string errorType;    // with "failed": the store's error code as text ("-1005": cancelled)
  std::string errorString;  // with "failed": the store's words for the player
  // The store's own id of the transaction: the same in every delivery of it.
  std::string identifier;
};

class InAppStore {
 public:
  using Listener = std::function<void(const StoreTransaction&)>;
  using ProductsLoaded = std::function<void(std::vector<StoreProduct> products)>;
  virtual ~InAppStore() = default;

  // Sets the listener of every transaction; transactions left open by an earlier run reach it now.
  virtual void start(Listener listener) = 0;
  // Answers with the products the store knows among `ids` (none when it has none).
  virtual void loadProducts(const std::vector<std::string>& ids, ProductsLoaded done) = 0;
  // Asks for one product; the answer comes as a transaction to the listener.
  virtual void purchase(const std::string& productId) = 0;
  // The game is done with the transaction: it is not handed over again.
  virtual void finishTransaction(const StoreTransaction& transaction) = 0;
};

// The error text a store without products gives for a purchase.
inline constexpr std::string_view kStoreUnavailable = "The store is not available on this computer.";

}  // namespace hv
