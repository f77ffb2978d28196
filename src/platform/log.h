#pragma once
// Plain diagnostic lines on the console. Never pass a secret to these.
//
//   hv::log::line("Scene changed to {}", name);
//
// Tests can capture every line written, to assert on what the game reports.
#include <fmt/format.h>

#include <string>
#include <string_view>
#include <vector>

namespace hv::log {

// Writes one line (a newline is added) to the console and to the capture, if any.
void write(std::string_view text);

template <typename... Args>
void line(fmt::format_string<Args...> format, Args&&... args) {
  write(fmt::format(format, std::forward<Args>(args)...));
}

// While a Capture lives, every line is also handed to it (the newest capture wins).
// Console output can be silenced while capturing, so tests stay quiet.
class Capture {
 public:
  explicit Capture(bool silenceConsole = true);
  ~Capture();
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;

  const std::vector<std::string>& lines() const { return lines_; }
  bool contains(std::string_view fragment) const;
  void clear() { lines_.clear(); }

 private:
  friend void write(std::string_view text);
  std::vector<std::string> lines_;
  bool silence_;
  Capture* previous_;
};

}  // namespace hv::log
