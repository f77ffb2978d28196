#include "platform/config.h"

#include <cstdlib>
#include <fstream>
#include <system_error>

#include "platform/json_reader.h"
#include "platform/log.h"

namespace hv {

const std::vector<ServiceConfigKey>& serviceConfigKeys() {
  static const std::vector<ServiceConfigKey> keys = {
      {"backendUrl", "HARVORA_BACKEND_URL", &ServiceConfig::backendUrl, false},
      {"backendApplicationId", "HARVORA_BACKEND_APPLICATION_ID", &ServiceConfig::backendApplicationId, false},
      {"backendRestKey", "HARVORA_BACKEND_REST_KEY", &ServiceConfig::backendRestKey, true},
      {"graphUrl", "HARVORA_GRAPH_URL", &ServiceConfig::graphUrl, false},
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
  };
  return keys;
}

std::optional<std::filesystem::path> configPath(const std::optional<std::filesystem::path>& option,
                                                const char* xdgConfigHome, const char* home) {
  if (option) return option;
  if (xdgConfigHome && *xdgConfigHome && std::filesystem::path(xdgConfigHome).is_absolute())
    return std::filesystem::path(xdgConfigHome) / "harvora" / "config.json";
  if (home && *home) return std::filesystem::path(home) / ".config" / "harvora" / "config.json";
  return std::nullopt;
}

std::optional<std::filesystem::path> takeConfigOption(std::vector<std::string_view>& arguments,
                                                      std::string& error) {
  error.clear();
  std::optional<std::filesystem::path> path;
  for (std::size_t i = 0; i < arguments.size();) {
    std::string_view value;
    std::size_t taken = 0;
    if (arguments[i] == "--config") {
      if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
        error = "--config needs a file name";
        return std::nullopt;
      }
      value = arguments[i + 1];
      taken = 2;
    } else if (arguments[i].starts_with("--config=")) {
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
    const char* value = std::getenv(std::string(name).c_str());
    if (!value || !*value) return std::nullopt;
    return std::string(value);
  };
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
  ServiceConfig read = config;
  for (const auto& [key, value] : parsed.value->items()) {
    const ServiceConfigKey* known = nullptr;
    for (const auto& k : serviceConfigKeys()) {
      if (k.name == key) known = &k;
    }
    // The key's name only: a misplaced value could be a secret.
    const std::string shown = key.size() > 64 ? key.substr(0, 64) + "..." : key;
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
      const auto size = std::filesystem::file_size(*file, ec);
      if (ec) {
        error = "cannot be read (" + ec.message() + ")";
      } else if (size > kMaxConfigBytes) {
        error = "the file is larger than " + std::to_string(kMaxConfigBytes / 1024) + " KiB";
      } else {
        std::ifstream in(*file, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (!in && !in.eof()) error = "cannot be read";
      }
      if (error.empty()) parseServiceConfig(text, config, error);
      if (!error.empty()) {
        log::line("Config {}: {}; the game runs offline", file->string(), error);
        config = ServiceConfig{};
      }
    }
  }
  if (lookup) {
    for (const auto& key : serviceConfigKeys()) {
      auto value = lookup(key.environment);
      if (!value) continue;
      if (value->size() > kMaxConfigValueLength) {
        log::line("Config: {} is longer than {} characters and is not used", key.environment,
                  kMaxConfigValueLength);
        continue;
      }
      config.*(key.field) = std::move(*value);
    }
  }
  return config;
}

std::string describeServiceConfig(const ServiceConfig& config) {
  std::string set;
  for (const auto& key : serviceConfigKeys()) {
    if ((config.*(key.field)).empty()) continue;
    if (!set.empty()) set += ", ";
    set += key.name;
  }
  return std::string(config.isOnline() ? "online" : "offline") + "; set: " + (set.empty() ? "none" : set);
}

}  // namespace hv
