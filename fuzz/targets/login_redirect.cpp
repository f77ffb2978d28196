// The one request the social login's loopback listener takes from the browser: the login page's
// redirect with the token, its expiry and the state the game sent.
#include <string_view>

#include "fuzz_support.h"
#include "platform/log.h"
#include "platform/services/social_service.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  hv::log::Capture quiet;
  const std::string_view request(reinterpret_cast<const char*>(data), size);
  const auto answer = hv::readLoginRedirect(request, "0123456789abcdef0123456789abcdef");
  if (answer.ok && (answer.token.empty() || answer.expiresIn <= 0)) __builtin_trap();
  if (!answer.ok && answer.error.empty()) __builtin_trap();
  return 0;
}
