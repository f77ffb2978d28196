// Fuzz target: any list of arguments is either read or refused with a message; nothing throws.
// The input is split at NUL bytes into arguments.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "app/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> arguments;
  std::size_t start = 0;
  while (start <= input.size() && arguments.size() < 64) {
    const std::size_t end = input.find('\0', start);
    arguments.push_back(
        input.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  const hv::CommandLine line = hv::parseCommandLine(arguments);
  if (line.action == hv::CommandLine::Action::Refused && line.message.empty()) __builtin_trap();
  return 0;
}
