// The config file of the outside services (its texts and the desktop store's products) as the game
// reads it at start-up.
#include <string_view>

#include "fuzz_support.h"
#include "platform/config.h"
#include "platform/log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  hv::log::Capture quiet;
  hv::ServiceConfig config;
  std::string error;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (hv::parseServiceConfig(text, config, error)) {
    if (config.storeProducts.size() > hv::kMaxStoreProducts) __builtin_trap();
  } else if (error.empty()) {
    __builtin_trap();  // a refusal always says why
  }
  (void)hv::describeServiceConfig(config);
  return 0;
}
