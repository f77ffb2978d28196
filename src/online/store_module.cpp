/*
 * Sells gem packs through the platform's store and credits what the store reports as paid. A
 * purchase starts in purchaseItem, waits out a short delay and goes to the store; the answer comes
 * back through the listener that init registers, so init has to run first. That listener also
 * takes transactions left from an earlier run, so crediting goes by the transaction's own ids and
 * not by the purchase in progress.
 */
#include "online/store_module.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "online/account.h"
#include "platform/log.h"
#include "platform/services/activity_indicator.h"
#include "platform/services/alerts.h"
#include "player/player_module.h"

namespace hv {
namespace {

// The packs stand in rising order of gems, which packCovering relies on. With package "a.b" the
// first id is "a.b.pack1"; with an empty one it is plain "pack1".
std::vector<GemPack> gemPacks(const std::string& package) {
  const std::string prefix = package.empty() ? std::string() : package + ".";
  return {{"Gem Pack 1", "gem_package01", prefix + "pack1", 22},
          {"Gem Pack 2", "gem_package02", prefix + "pack2", 120},
          {"Gem Pack 3", "gem_package03", prefix + "pack3", 250},
          {"Gem Pack 4", "gem_package04", prefix + "pack4", 530}};
}

}  // namespace

// The ids are built from context_ after the move, so context_ must stay declared before items_.
StoreModule::StoreModule(StoreModuleContext context)
    : context_(std::move(context)), items_(gemPacks(context_.packageIdentifier)) {}

StoreModule::~StoreModule() {
  // The platform's store may outlive the module: it must not call into it any more.
  context_.platformStore.start({});
}

void StoreModule::init() {
  context_.platformStore.start([this](const StoreTransaction& t) { onTransaction(t); });
  std::vector<std::string> ids;
  for (const auto& pack : items_) ids.push_back(pack.id);
  context_.platformStore.loadProducts(ids, [this](std::vector<StoreProduct> products) {
    for (const auto& product : products) {
      for (auto& pack : items_) {
        if (pack.id == product.productIdentifier) pack.price = product.localizedPrice;
      }
    }
  });
}

// With 100 gems and a need of 300, 122 and 220 fall short and 350 reaches it, so the third pack is
// returned. The pointer goes into items_, which the module owns.
const GemPack* StoreModule::packCovering(int need) const {
  const int gems = context_.player.currency();
  for (const auto& pack : items_) {
    if (pack.jewels + gems >= need) return &pack;
  }
  return nullptr;
}

void StoreModule::purchaseItem(const std::string& productId, std::function<void()> onPurchase) {
  context_.indicator.show();
  send_ =
      context_.timers.after(kSendDelayMs, [this, productId, onPurchase = std::move(onPurchase)]() mutable {
        // The guard starts and the callback is stored before the purchase is sent, so an answer
        // that arrives inside purchase() finds both. Started afterwards, the guard would outlast
        // that answer and apologise 30 s later.
        guard_ = context_.timers.after(kGuardMs, [this] {
          // The store has not answered; an answer that comes later is still handled.
          log::line("Store: no answer within {} s", kGuardMs / 1000);
          context_.indicator.hide();
          sorry();
        });
        onPurchase_ = std::move(onPurchase);
        context_.platformStore.purchase(productId);
      });
}

void StoreModule::onTransaction(const StoreTransaction& t) {
  context_.indicator.hide();
  guard_.cancel();
  log::line("Store: transaction {} of {} is {}", t.identifier, t.productIdentifier, t.state);
  if (t.state == "purchased") {
    logEvent("InAppPurchasing", {{"verified", false}});
    if (!credit(t)) return;
  } else if (t.state == "cancelled") {
    // The player changed their mind: nothing to say.
  } else if (t.state == "failed") {
    // A cancel can also arrive as a failure with this error type; it gets no alert but is finished
    // all the same.
    if (t.errorType != kCancelledErrorType)
      context_.alerts.show({.title = "Transaction failed", .message = t.errorString, .buttons = {"Ok"}});
  } else {
    sorry();
  }
  context_.platformStore.finishTransaction(t);
}

bool StoreModule::credit(const StoreTransaction& t) {
  logEvent("InAppPurchasing", {{"verified", true}});
  const GemPack* pack = nullptr;
  for (const auto& p : items_) {
    if (p.id == t.productIdentifier) {
      pack = &p;
      break;
    }
  }
  if (!pack) {
    log::line("Store: \"{}\" is none of the gem packs; nothing is credited", t.productIdentifier);
    return true;
  }
  PlayerModule& player = context_.player;
  const auto credited = player.creditPurchase(t.identifier, pack->jewels);
  if (credited == PlayerModule::Credit::alreadyCredited) {
    log::line("Store: transaction {} was credited before; it is only finished", t.identifier);
    // Finished only once the record that notes it is on disk.
    return player.save();
  }
  if (context_.playSound) context_.playSound("gem", 1.0f);
  // UserModule holds this rise back while the backend does not know the purchase; saveTransaction
  // below leads to the credit there, and then the balance is sent.
  context_.account.updateUser({{"currency", player.currency()}});
  context_.alerts.show({.title = "Gems Added",
                        .message = fmt::format("You now have a total of {} gems!", player.currency()),
                        .buttons = {"Ok"}});
  context_.account.saveTransaction(pack->id, true);
  // Emptied before the call, so the callback runs once and may itself start another purchase.
  if (auto done = std::exchange(onPurchase_, nullptr)) done();
  if (credited == PlayerModule::Credit::notSaved) {
    // Finished now, the purchase would be lost if the game ended before a save got through.
    log::line("Store: the gems of transaction {} are not saved yet; it stays open", t.identifier);
    return false;
  }
  return true;
}

void StoreModule::sorry() {
  context_.alerts.show({.title = kSorryTitle, .message = kSorryText, .buttons = {"Ok"}});
}

void StoreModule::logEvent(std::string_view event, const nlohmann::json& fields) {
  if (context_.logEvent) context_.logEvent(event, fields);
}

}  // namespace hv
