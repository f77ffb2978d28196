/*
 * Simulates an in-app store: a purchase becomes a numbered request, an alert or a test answers it,
 * and the resulting transaction reaches the game through one listener. Purchase outcomes pass
 * through deliver, which adds a new purchased transaction to the open list and saves the list
 * before the listener hears of it. The constructor reads that list back, start hands it over
 * again, and finishTransaction takes entries out.
 */
#include "platform/services/sandbox_store.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <random>

#include "platform/files.h"
#include "platform/log.h"
#include "platform/services/alerts.h"

namespace hv {
namespace {

bool soundText(const nlohmann::json& value) {
  return value.is_string() && !value.get_ref<const std::string&>().empty() &&
         value.get_ref<const std::string&>().size() <= SandboxStore::kMaxIdentifierLength;
}

// Returns what is wrong with the saved JSON, or an empty string when there is nothing to complain
// about; a missing "open" counts as an empty list. load reads the fields without checks of its
// own, so a field it comes to need has to be checked here too.
std::string shapeOfSandboxFile(const nlohmann::json& value) {
  if (!value.is_object()) return "not a JSON object";
  const auto open = value.find("open");
  if (open == value.end()) return {};
  if (!open->is_array()) return "\"open\" is not a list";
  if (open->size() > SandboxStore::kMaxOpenTransactions)
    return fmt::format("\"open\" holds more than {} transactions", SandboxStore::kMaxOpenTransactions);
  for (const auto& entry : *open) {
    // value() puts null in place of a missing key, and soundText rejects that like any other
    // non-string.
    if (!entry.is_object() || !soundText(entry.value("identifier", nlohmann::json())) ||
        !soundText(entry.value("productIdentifier", nlohmann::json())))
      return "an open transaction lacks a sound \"identifier\" or \"productIdentifier\"";
  }
  return {};
}

}  // namespace

SandboxStore::SandboxStore(Options options) : options_(std::move(options)) {
  std::random_device device;
  run_ = fmt::format("{:08x}{:08x}", device(), device());
  load();
}

void SandboxStore::load() {
  if (!options_.files) return;
  auto saved = options_.files->load(fileName, shapeOfSandboxFile);
  if (!saved) return;
  for (const auto& entry : saved->value("open", nlohmann::json::array())) {
    open_.push_back({.state = "purchased",
                     .productIdentifier = entry["productIdentifier"].get<std::string>(),
                     .identifier = entry["identifier"].get<std::string>()});
  }
}

void SandboxStore::save() const {
  if (!options_.files) return;
  nlohmann::json open = nlohmann::json::array();
  for (const auto& t : open_)
    open.push_back({{"identifier", t.identifier}, {"productIdentifier", t.productIdentifier}});
  options_.files->save(fileName, {{"open", open}});
}

// Replayed transactions go straight to the listener and not through deliver, as they are in open_
// already. A null listener leaves them open.
void SandboxStore::start(Listener listener) {
  listener_ = std::move(listener);
  if (listener_ && !open_.empty())
    log::line("Store: {} transaction(s) of an earlier run still open", open_.size());
  // The listener may finish them as they come: it works on a copy.
  const auto left = open_;
  for (const auto& t : left) {
    if (listener_) listener_(t);
  }
}

// The first match wins if an id is listed twice. The pointer leads into options_.products, so it
// holds only while that list is unchanged.
const std::string* SandboxStore::priceOf(std::string_view productId) const {
  for (const auto& [id, price] : options_.products) {
    if (id == productId) return &price;
  }
  return nullptr;
}

void SandboxStore::loadProducts(const std::vector<std::string>& ids, ProductsLoaded done) {
  std::vector<StoreProduct> products;
  for (const auto& id : ids) {
    // Unknown ids are left out, so the result can be shorter than the list asked for.
    if (const std::string* price = priceOf(id)) products.push_back({id, *price});
  }
  if (done) done(std::move(products));
}

std::string SandboxStore::newIdentifier() {
  return fmt::format("sandbox-{}-{}", run_, next_++);
}

void SandboxStore::purchase(const std::string& productId) {
  // Taken before the product is looked up, so a refused purchase uses up a number too: the first
  // two of a run end in -1 and -2 whatever their outcome.
  const std::string identifier = newIdentifier();
  const std::string* price = priceOf(productId);
  if (!price) {
    deliver({.state = "failed",
             .productIdentifier = productId,
             .errorType = "0",
             .errorString = options_.products.empty() ? std::string(kStoreUnavailable)
                                                      : "This product is not sold in the sandbox store.",
             .identifier = identifier});
    return;
  }
  requests_.push_back({productId, identifier});
  if (!options_.alerts) return;
  // The callback keeps an index because push_back may move the elements of requests_; entries are
  // not removed, so the index stays right. It also holds this, so the store must outlive the
  // alert.
  const std::size_t request = requests_.size() - 1;
  options_.alerts->show(
      {.title = std::string(kAlertTitle),
       .message = fmt::format("Buy \"{}\" for {}?\nThis is the sandbox store: no money is charged.",
                              productId, *price),
       .buttons = {"Cancel", "Buy"},
       .onChoice = [this, request](int button) {
         // The number is the position in buttons above, so reordering them would swap buying and
         // cancelling.
         if (button == 1)
           approve(request);
         else
           cancel(request);
       }});
}

// The request stays in the list, so a second approval delivers the same identifier again.
bool SandboxStore::approve(std::size_t request) {
  if (request >= requests_.size()) return false;
  deliver({.state = "purchased",
           .productIdentifier = requests_[request].productId,
           .identifier = requests_[request].identifier});
  return true;
}

bool SandboxStore::cancel(std::size_t request) {
  if (request >= requests_.size()) return false;
  // The phone stores report a cancel by the player as a failure with error -1005 (or as
  // "cancelled"); the sandbox uses the first, which needs the game's care.
  deliver({.state = "failed",
           .productIdentifier = requests_[request].productId,
           .errorType = "-1005",
           .errorString = "The purchase was cancelled.",
           .identifier = requests_[request].identifier});
  return true;
}

bool SandboxStore::fail(std::size_t request, std::string message, std::string errorType) {
  if (request >= requests_.size()) return false;
  deliver({.state = "failed",
           .productIdentifier = requests_[request].productId,
           .errorType = std::move(errorType),
           .errorString = std::move(message),
           .identifier = requests_[request].identifier});
  return true;
}

void SandboxStore::deliver(const StoreTransaction& transaction) {
  if (transaction.state == "purchased") {
    const bool known = std::any_of(open_.begin(), open_.end(), [&](const StoreTransaction& t) {
      return t.identifier == transaction.identifier;
    });
    // An identifier that is already open is not added twice, yet the listener still hears of it.
    // The cap is the one shapeOfSandboxFile checks, so a list saved here passes that count.
    if (!known && open_.size() < kMaxOpenTransactions) {
      open_.push_back(transaction);
      save();
    }
  }
  if (listener_) listener_(transaction);
}

// finished_ records each call, even for an unknown identifier, while the file is rewritten only
// when an entry was removed.
void SandboxStore::finishTransaction(const StoreTransaction& transaction) {
  finished_.push_back(transaction);
  const auto before = open_.size();
  std::erase_if(open_, [&](const StoreTransaction& t) { return t.identifier == transaction.identifier; });
  if (open_.size() != before) save();
}

}  // namespace hv
