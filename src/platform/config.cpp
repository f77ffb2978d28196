/*
 * Gathers the service settings from a config file and the environment into one ServiceConfig. The
 * table in serviceConfigKeys() ties each text setting's file key, environment variable and struct
 * member together; the parser, the environment step and the log summary walk that table, so a new
 * text setting needs a member and a row there. loadServiceConfig() reads the file first and lays
 * the environment over it. Both parsers fill a local copy and hand it over as their last step, so
 * a refused input leaves the caller's values alone.
 */
#include "platform/config.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "platform/json_reader.h"
#include "platform/log.h"

namespace hv {

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference. The member pointer in each row lets a loop reach the setting as config.*(key.field).
// The store products have no row, because they are a list of pairs and not a string; the functions
// below handle them separately.
const std::vector<ServiceConfigKey>& serviceConfigKeys() {
  static const std::vector<ServiceConfigKey> keys = {
      {"backendUrl", "HARVORA_BACKEND_URL", &ServiceConfig::backendUrl, false},
      {"backendApplicationId", "HARVORA_BACKEND_APPLICATION_ID", &ServiceConfig::backendApplicationId, false},
      {"backendRestKey", "HARVORA_BACKEND_REST_KEY", &ServiceConfig::backendRestKey, true},
      {"graphUrl", "HARVORA_GRAPH_URL", &ServiceConfig::graphUrl, false},
      {"graphAppId", "HARVORA_GRAPH_APP_ID", &ServiceConfig::graphAppId, false},
      {"analyticsKeyIos", "HARVORA_ANALYTICS_KEY_IOS", &ServiceConfig::analyticsKeyIos, true},
      {"analyticsKeyAndroid", "HARVORA_ANALYTICS_KEY_ANDROID", &ServiceConfig::analyticsKeyAndroid, true},
      {"pushApplicationId", "HARVORA_PUSH_APPLICATION_ID", &ServiceConfig::pushApplicationId, false},
      {"pushProjectNumber", "HARVORA_PUSH_PROJECT_NUMBER", &ServiceConfig::pushProjectNumber, false},
      {"pushServiceUrl", "HARVORA_PUSH_SERVICE_URL", &ServiceConfig::pushServiceUrl, false},
      {"pushServiceCredential", "HARVORA_PUSH_SERVICE_CREDENTIAL", &ServiceConfig::pushServiceCredential,
       true},
      {"crossPromotionHandle", "HARVORA_CROSS_PROMOTION_HANDLE", &ServiceConfig::crossPromotionHandle, false},
      {"crossPromotionSecret", "HARVORA_CROSS_PROMOTION_SECRET", &ServiceConfig::crossPromotionSecret, true},
      {"adsApplicationId", "HARVORA_ADS_APPLICATION_ID", &ServiceConfig::adsApplicationId, false},
      {"adsSignature", "HARVORA_ADS_SIGNATURE", &ServiceConfig::adsSignature, true},
      {"appStoreId", "HARVORA_APP_STORE_ID", &ServiceConfig::appStoreId, false},
      {"storePageUrl", "HARVORA_STORE_PAGE_URL", &ServiceConfig::storePageUrl, false},
      {"supportAddress", "HARVORA_SUPPORT_ADDRESS", &ServiceConfig::supportAddress, false},
      {"websiteUrl", "HARVORA_WEBSITE_URL", &ServiceConfig::websiteUrl, false},
      {"facebookPageUrl", "HARVORA_FACEBOOK_PAGE_URL", &ServiceConfig::facebookPageUrl, false},
      {"packageIdentifier", "HARVORA_PACKAGE_IDENTIFIER", &ServiceConfig::packageIdentifier, false},
      {"googlePlayUrl", "HARVORA_GOOGLE_PLAY_URL", &ServiceConfig::googlePlayUrl, false},
      {"sharePromoImageUrl", "HARVORA_SHARE_PROMO_IMAGE_URL", &ServiceConfig::sharePromoImageUrl, false},
      {"sharePromoPlaceId", "HARVORA_SHARE_PROMO_PLACE_ID", &ServiceConfig::sharePromoPlaceId, false},
      {"sharePromoId", "HARVORA_SHARE_PROMO_ID", &ServiceConfig::sharePromoId, false},
  };
  return keys;
}

// Null and empty variables both count as unset. A relative xdgConfigHome is passed over: "conf"
// with home "/home/a" gives /home/a/.config/harvora/config.json. The result is not checked for
// existence here.
std::optional<std::filesystem::path> configPath(const std::optional<std::filesystem::path>& option,
                                                const char* xdgConfigHome, const char* home) {
  if (option) return option;
  if (xdgConfigHome && *xdgConfigHome && std::filesystem::path(xdgConfigHome).is_absolute())
    return std::filesystem::path(xdgConfigHome) / "harvora" / "config.json";
  if (home && *home) return std::filesystem::path(home) / ".config" / "harvora" / "config.json";
  return std::nullopt;
}

// No option at all also returns nullopt, so a caller has to look at `error` to tell that from a
// mistake. Options taken out before a mistake is found stay out of `arguments`.
std::optional<std::filesystem::path> takeConfigOption(std::vector<std::string_view>& arguments,
                                                      std::string& error) {
  error.clear();
  std::optional<std::filesystem::path> path;
  // The index moves on only past other arguments. After an erase the next argument has slid into
  // place i: with {"--config", "a", "-x"} both first entries go and "-x" is looked at next, still
  // at 0.
  for (std::size_t i = 0; i < arguments.size();) {
    std::string_view value;
    std::size_t taken = 0;
    if (arguments[i] == "--config") {
      // The following argument is taken as the file name whatever it looks like, even when it
      // starts with dashes.
      if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
        error = "--config needs a file name";
        return std::nullopt;
      }
      value = arguments[i + 1];
      taken = 2;
    } else if (arguments[i].starts_with("--config=")) {
      // 9 is the length of "--config=".
      value = arguments[i].substr(9);
      taken = 1;
      if (value.empty()) {
        error = "--config needs a file name";
        return std::nullopt;
      }
    } else {
      ++i;
      continue;
    }
    if (path) {
      error = "--config is given more than once";
      return std::nullopt;
    }
    path = std::filesystem::path(value);
    arguments.erase(arguments.begin() + std::ptrdiff_t(i), arguments.begin() + std::ptrdiff_t(i + taken));
  }
  return path;
}

EnvironmentLookup environmentLookup() {
  return [](std::string_view name) -> std::optional<std::string> {
    // getenv needs a terminated string, which a string_view does not promise, hence the copy of
    // the name. The value is copied too, since a later change of the environment may overwrite it.
    const char* value = std::getenv(std::string(name).c_str());
    if (!value || !*value) return std::nullopt;
    return std::string(value);
  };
}

namespace {
// The ranges are spelled out so the answer does not depend on the locale; bytes of non-ASCII
// letters are refused.
bool soundProductId(std::string_view id) {
  if (id.empty() || id.size() > kMaxProductIdLength) return false;
  return std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
  });
}

bool soundPrice(std::string_view price) {
  if (price.empty() || price.size() > kMaxPriceLength) return false;
  // Without the cast, bytes above 0x7f would be negative where char is signed and count as control
  // characters, refusing a price such as "€0.99". The length limit counts bytes: that text takes
  // 7, three of them for the euro sign.
  return std::none_of(price.begin(), price.end(),
                      [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}
}  // namespace

bool parseStoreProducts(const nlohmann::json& value,
                        std::vector<std::pair<std::string, std::string>>& products, std::string& error) {
  const std::string key = "key \"" + std::string(kStoreProductsKey) + "\"";
  if (!value.is_object()) {
    error = key + " must be an object of product ids and price texts";
    return false;
  }
  if (value.size() > kMaxStoreProducts) {
    error = key + " holds more than " + std::to_string(kMaxStoreProducts) + " products";
    return false;
  }
  std::vector<std::pair<std::string, std::string>> read;
  for (const auto& [id, price] : value.items()) {
    // The id is not checked yet and may be very long, so messages show at most its first 64 bytes
    // and "...".
    const std::string shown = id.size() > 64 ? id.substr(0, 64) + "..." : id;
    if (!soundProductId(id)) {
      error = key + ": product id \"" + shown + "\" must be 1 to " + std::to_string(kMaxProductIdLength) +
              " letters, digits, '.', '_' or '-'";
      return false;
    }
    // The type test has to come first: get_ref throws when the value is not a string.
    if (!price.is_string() || !soundPrice(price.get_ref<const std::string&>())) {
      error = key + ": the price of \"" + shown + "\" must be a text of 1 to " +
              std::to_string(kMaxPriceLength) + " characters";
      return false;
    }
    read.emplace_back(id, price.get<std::string>());
  }
  // Replaces the whole list rather than adding to it; an empty object therefore clears it.
  products = std::move(read);
  return true;
}

bool parseServiceConfig(std::string_view text, ServiceConfig& config, std::string& error) {
  if (text.size() > kMaxConfigBytes) {
    error = "the file is larger than " + std::to_string(kMaxConfigBytes / 1024) + " KiB";
    return false;
  }
  const JsonRead parsed = readJson(text, kMaxConfigDepth);
  if (!parsed.value) {
    // The parser quotes what it last read, which may be part of a secret: that part is cut.
    error = parsed.error;
    if (const auto quoted = error.find("; last read:"); quoted != std::string::npos)
      error = error.substr(0, quoted) + (error.back() == ')' ? ")" : "");
    return false;
  }
  if (!parsed.value->is_object()) {
    error = "the file must hold one JSON object of texts";
    return false;
  }
  // Starting from the current values means keys absent from the file keep what `config` held.
  ServiceConfig read = config;
  for (const auto& [key, value] : parsed.value->items()) {
    const ServiceConfigKey* known = nullptr;
    for (const auto& k : serviceConfigKeys()) {
      if (k.name == key) known = &k;
    }
    // This key has to be handled before the check for unknown keys, as the table does not list it.
    if (key == kStoreProductsKey) {
      if (!parseStoreProducts(value, read.storeProducts, error)) return false;
      continue;
    }
    // The key's name only: a misplaced value could be a secret.
    const std::string shown = key.size() > 64 ? key.substr(0, 64) + "..." : key;
    // One unknown key refuses the whole file, so a misspelt name is reported instead of silently
    // having no effect.
    if (!known) {
      error = "unknown key \"" + shown + "\"";
      return false;
    }
    if (!value.is_string()) {
      error = "key \"" + shown + "\" must be a text";
      return false;
    }
    const auto& s = value.get_ref<const std::string&>();
    if (s.size() > kMaxConfigValueLength) {
      error = "key \"" + shown + "\" is longer than " + std::to_string(kMaxConfigValueLength) + " characters";
      return false;
    }
    // An empty text is accepted and amounts to unset, since isOnline() and the log summary test
    // for emptiness.
    read.*(known->field) = s;
  }
  config = std::move(read);
  return true;
}

ServiceConfig loadServiceConfig(const std::optional<std::filesystem::path>& file,
                                const EnvironmentLookup& lookup) {
  ServiceConfig config;
  if (file) {
    std::error_code ec;
    const bool present = std::filesystem::exists(*file, ec);
    if (present) {
      std::string error;
      std::string text;
      // The size is asked for before reading, so an oversized file is never loaded into memory.
      // The error_code overload reports failure through `ec` instead of throwing.
      const auto size = std::filesystem::file_size(*file, ec);
      if (ec) {
        error = "cannot be read (" + ec.message() + ")";
      } else if (size > kMaxConfigBytes) {
        error = "the file is larger than " + std::to_string(kMaxConfigBytes / 1024) + " KiB";
      } else {
        std::ifstream in(*file, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // A failed open sets the fail bit without the end-of-file bit and is caught here;
        // otherwise the empty text would be reported as bad JSON.
        if (!in && !in.eof()) error = "cannot be read";
      }
      if (error.empty()) parseServiceConfig(text, config, error);
      if (!error.empty()) {
        log::line("Config {}: {}; the game runs offline", file->string(), error);
        config = ServiceConfig{};
      }
    }
  }
  // An empty function skips the environment altogether, leaving just the file's values.
  if (lookup) {
    for (const auto& key : serviceConfigKeys()) {
      auto value = lookup(key.environment);
      if (!value) continue;
      // A value that is too long is skipped by itself: the file's value for that key stays, and
      // the other variables still count. 2048 bytes pass, 2049 do not.
      if (value->size() > kMaxConfigValueLength) {
        log::line("Config: {} is longer than {} characters and is not used", key.environment,
                  kMaxConfigValueLength);
        continue;
      }
      config.*(key.field) = std::move(*value);
    }
    if (auto products = lookup(kStoreProductsEnvironment)) {
      std::string error;
      // An oversized text never reaches the parser; it gets a result carrying an error and takes
      // the same path as a failed parse. The depth limit is one less than the file's, because here
      // the products' object is itself the outermost one.
      const JsonRead parsed = products->size() > kMaxConfigValueLength
                                  ? JsonRead{.error = "it is longer than " +
                                                      std::to_string(kMaxConfigValueLength) + " characters"}
                                  : readJson(*products, 2);
      if (!parsed.value)
        error = parsed.error;
      else
        parseStoreProducts(*parsed.value, config.storeProducts, error);
      if (!error.empty()) log::line("Config: {} is not used: {}", kStoreProductsEnvironment, error);
    }
  }
  return config;
}

// Names appear in table order, with the products last. With only the backend's address and
// application id set it gives "online; set: backendUrl, backendApplicationId"; with nothing set,
// "offline; set: none".
std::string describeServiceConfig(const ServiceConfig& config) {
  std::string set;
  for (const auto& key : serviceConfigKeys()) {
    if ((config.*(key.field)).empty()) continue;
    if (!set.empty()) set += ", ";
    set += key.name;
  }
  if (!config.storeProducts.empty()) set += (set.empty() ? "" : ", ") + std::string(kStoreProductsKey);
  return std::string(config.isOnline() ? "online" : "offline") + "; set: " + (set.empty() ? "none" : set);
}

}  // namespace hv
