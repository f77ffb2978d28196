#pragma once
// The gem store (`store`): the four gem packs with the prices the platform's store gives them, the
// purchase of one (the busy indicator, then the store, watched by a 30 s guard), and the
// transactions the store answers with.
//
// Gems are the player's money, so a purchase is credited exactly once: the gems and the
// transaction's id are saved together in the player record, and only then is the transaction
// finished with the store. A transaction answered twice, late, or again at the next start after
// the game was killed before finishing it is credited the first time only; one whose save failed
// stays open and comes back at the next start.
//
//   store.init();                                   // once, after the player record is loaded
//   store.purchaseItem(store.items()[0].id, [] { /* the gems are credited */ });
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/anim/timers.h"
#include "platform/services/in_app_store.h"

namespace hv {

class Account;
class ActivityIndicator;
class Alerts;
class PlayerModule;

struct GemPack {
  std::string title;
  std::string icon;  // sprite frame
  std::string id;    // the store's product id
  int jewels = 0;
  std::optional<std::string> price;  // the store's price text, once it has answered
};

struct StoreModuleContext {
  Timers& timers;
  InAppStore& platformStore;
  PlayerModule& player;
  Account& account;
  Alerts& alerts;
  ActivityIndicator& indicator;
  std::function<void(std::string_view id, float volume)> playSound{};
  // Analytics events ("InAppPurchasing" with verified); empty sends nothing.
  std::function<void(std::string_view event, const nlohmann::json& fields)> logEvent{};
  std::string packageIdentifier{};  // the packs' ids are this and ".pack1" to ".pack4"
};

class StoreModule {
 public:
  static constexpr double kSendDelayMs = 300;
  static constexpr double kGuardMs = 30000;
  static constexpr const char* kSorryTitle = "We're Sorry!";
  static constexpr const char* kSorryText =
      "We can't seem to process this transaction. Please try again later.";
  static constexpr const char* kCancelledErrorType = "-1005";

  explicit StoreModule(StoreModuleContext context);
  ~StoreModule();
  StoreModule(const StoreModule&) = delete;
  StoreModule& operator=(const StoreModule&) = delete;

  // Starts the platform's store with the transaction listener (transactions left open by an
  // earlier run are handled now), then asks it for the packs' prices.
  void init();
  // Buys one pack; `onPurchase` runs once its gems are credited (it replaces the one kept before).
  void purchaseItem(const std::string& productId, std::function<void()> onPurchase);

  const std::vector<GemPack>& items() const { return items_; }
  // The first pack whose gems and the player's reach `need`; none when even the largest falls short.
  const GemPack* packCovering(int need) const;
  bool isGuardRunning() const { return guard_.isActive(); }
  bool isSending() const { return send_.isActive(); }

 private:
  void onTransaction(const StoreTransaction& transaction);
  // Credits a purchased transaction; false when it must stay open (its gems could not be saved).
  bool credit(const StoreTransaction& transaction);
  void sorry();
  void logEvent(std::string_view event, const nlohmann::json& fields);

  StoreModuleContext context_;
  std::vector<GemPack> items_;
  std::function<void()> onPurchase_;
  ScopedTimer send_;
  ScopedTimer guard_;
};

}  // namespace hv
