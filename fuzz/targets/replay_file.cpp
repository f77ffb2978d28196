// A replay file as `harvora --replay` and the crash report read it. Whatever it reads must write
// out and read back as the same attempt.
#include <cstdlib>
#include <string_view>

#include "fuzz_support.h"
#include "replay/replay.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const hv::ReplayRead read = hv::readReplay(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!read.replay) {
    if (read.message.empty()) std::abort();  // every refusal says why
    return 0;
  }
  const std::string text = hv::replayText(*read.replay);
  const hv::ReplayRead again = hv::readReplay(text);
  if (!again.replay || hv::replayText(*again.replay) != text) std::abort();
  return 0;
}
