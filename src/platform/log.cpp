/*
 * Writes each log line to stdout and to the newest live capture; captures form a stack through
 * previous_, so they must be destroyed in reverse order of creation.
 */
#include "platform/log.h"

#include <cstdio>

namespace hv::log {
namespace {
Capture* current = nullptr;
}

void write(std::string_view text) {
  if (current) {
    current->lines_.emplace_back(text);
    if (current->silence_) return;
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  // Flushed per line so a later crash loses none.
  std::fflush(stdout);
}

Capture::Capture(bool silenceConsole) : silence_(silenceConsole), previous_(current) {
  current = this;
}

Capture::~Capture() {
  current = previous_;
}

bool Capture::contains(std::string_view fragment) const {
  for (const auto& l : lines_) {
    if (l.find(fragment) != std::string::npos) return true;
  }
  return false;
}

}  // namespace hv::log
