// A backend reply as the client reads it: the first two bytes choose the HTTP status, the rest is
// the body.
#include "fuzz_support.h"
#include "online/parse_client.h"
#include "platform/log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  hv::log::Capture quiet;
  const long status = (long(data[0]) << 8 | data[1]) % 600;
  const std::string_view body(reinterpret_cast<const char*>(data + 2), size - 2);
  if (auto reply = hv::readBackendReply(status, body, "classes")) {
    if (reply->response) (void)reply->response->size();
    if (reply->results) (void)reply->results->size();
  }
  return 0;
}
