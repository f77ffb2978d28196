#pragma once
// The addresses, ids and keys of outside services: none is written in the code, every one comes
// from one config file or the environment. With none set the game runs offline.
//
//   auto path = configPath(option, getenv("XDG_CONFIG_HOME"), getenv("HOME"));
//   ServiceConfig config = loadServiceConfig(path, environmentLookup());
//
// The file is one JSON object of texts, keyed by the names in serviceConfigKeys(); each key also
// has an environment variable (HARVORA_ and the key in upper case with underscores), which wins
// over the file. One key holds an object instead: "store.products", the desktop store's products
// (product id -> price text, {"com.example.game.pack1": "$0.99"}); its environment variable
// HARVORA_STORE_PRODUCTS holds the same object as JSON text. A missing file is offline without a word; a
// broken one (not JSON, too big, too deep, a value that is not a text, an unknown key) is one log line naming
// the file and the key, and none of its values is used. Values of secret keys never reach the log.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace hv {

struct ServiceConfig {
  std::string backendUrl;             // the Parse Server address, e.g. http://127.0.0.1:1337/parse
  std::string backendApplicationId;   // 40 letters and digits
  std::string backendRestKey;         // secret
  std::string graphUrl;               // the social graph's base address
  std::string graphAppId;             // the game's application id there (15 digits)
  std::string analyticsKeyIos;        // secret
  std::string analyticsKeyAndroid;    // secret
  std::string pushApplicationId;      // the push service's application id (a UUID)
  std::string pushProjectNumber;      // 12 digits
  std::string pushServiceUrl;         // the Android push service's notifications address
  std::string pushServiceCredential;  // secret: its Basic authorization credential
  std::string crossPromotionHandle;   // 20 letters
  std::string crossPromotionSecret;   // secret
  std::string adsApplicationId;       // 24 hex digits
  std::string adsSignature;           // secret
  std::string appStoreId;             // the store's numeric id of the application (9 digits)
  std::string storePageUrl;           // where "Rate Now!" and "Update" lead
  std::string supportAddress;         // where feedback mail goes
  std::string websiteUrl;             // the maker's web site
  std::string facebookPageUrl;        // the game's page
  std::string packageIdentifier;      // the application's id in the stores, e.g. com.example.game
  std::string googlePlayUrl;          // the game's Google Play page, sent with a referral
  std::string sharePromoImageUrl;     // the picture the store's share promotion posts
  std::string sharePromoPlaceId;      // the place the posted picture is tagged with (15 digits)
  std::string sharePromoId;           // the promotion's id in its backend record (10 letters and digits)
  // The desktop store's products and their prices, in the file's order; none: no store.
  std::vector<std::pair<std::string, std::string>> storeProducts;

  // The backend can be reached only with its address and application id.
  bool isOnline() const { return !backendUrl.empty() && !backendApplicationId.empty(); }
};

struct ServiceConfigKey {
  std::string_view name;         // the key in the file
  std::string_view environment;  // the environment variable
  std::string ServiceConfig::*field;
  bool secret;
};

const std::vector<ServiceConfigKey>& serviceConfigKeys();

inline constexpr std::size_t kMaxConfigBytes = 64 * 1024;
inline constexpr std::size_t kMaxConfigValueLength = 2048;
inline constexpr int kMaxConfigDepth = 3;  // one object of texts, and the products' object
inline constexpr std::string_view kStoreProductsKey = "store.products";
inline constexpr std::string_view kStoreProductsEnvironment = "HARVORA_STORE_PRODUCTS";
inline constexpr std::size_t kMaxStoreProducts = 16;
inline constexpr std::size_t kMaxProductIdLength = 128;  // letters, digits, '.', '_' and '-'
inline constexpr std::size_t kMaxPriceLength = 32;

// Where the config file is: `option` (from --config) when given, else
// $XDG_CONFIG_HOME/harvora/config.json when that is absolute, else $HOME/.config/harvora/config.json;
// none without any of them.
std::optional<std::filesystem::path> configPath(const std::optional<std::filesystem::path>& option,
                                                const char* xdgConfigHome, const char* home);

// Takes "--config FILE" (or "--config=FILE") out of `arguments`, so the rest can go to the
// command-line parser. Empty `error` when all is well; otherwise it names what is wrong.
std::optional<std::filesystem::path> takeConfigOption(std::vector<std::string_view>& arguments,
                                                      std::string& error);

// Reads one environment variable; empty or unset gives nullopt.
using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view name)>;
EnvironmentLookup environmentLookup();

// Parses the file's text into `config`; false (leaving `config` as it was) with `error` naming the
// key at fault.
bool parseServiceConfig(std::string_view text, ServiceConfig& config, std::string& error);

// Parses the products' object (of the file, or the environment's JSON text); false with `error`
// naming the product at fault.
bool parseStoreProducts(const nlohmann::json& value,
                        std::vector<std::pair<std::string, std::string>>& products, std::string& error);

// The file's values (when it reads cleanly), then the environment's over them.
ServiceConfig loadServiceConfig(const std::optional<std::filesystem::path>& file,
                                const EnvironmentLookup& lookup);

// One line for the log: which settings are set, never what they hold.
std::string describeServiceConfig(const ServiceConfig& config);

}  // namespace hv
