#include "replay/replay_archive.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>

#include "platform/files.h"
#include "platform/log.h"

namespace hv {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPrefix = "attempt-";
constexpr std::string_view kSuffix = ".json";

// The number of an "attempt-N.json" name; none for any other name.
std::optional<std::uint64_t> numberOf(std::string_view name) {
  if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) return std::nullopt;
  const std::string_view digits = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
  if (digits.empty() || digits.size() > 18) return std::nullopt;
  std::uint64_t n = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return n;
}

}  // namespace

std::string ReplayArchive::nameOf(std::uint64_t number) {
  return fmt::format("{}/{}{:06}{}", kFolder, kPrefix, number, kSuffix);
}

ReplayArchive::ReplayArchive(const Files& files) : files_(files) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(files_.documentsPath(kFolder), ec))
    if (auto n = numberOf(entry.path().filename().string())) numbers_.push_back(*n);
  std::sort(numbers_.begin(), numbers_.end());
}

std::string ReplayArchive::keep(const Replay& replay) {
  const std::uint64_t number = numbers_.empty() ? 1 : numbers_.back() + 1;
  // The oldest go first, so the new one never waits behind their removal.
  while (numbers_.size() >= kKept) {
    // One written by this run may still wait in the background writer: it is removed once
    // written, or it would come back after its removal.
    if (queued_.erase(numbers_.front())) files_.collectSaves(true);
    const fs::path old = files_.documentsPath(nameOf(numbers_.front()));
    std::error_code ec;
    fs::remove(old, ec);
    if (ec) log::line("Replay: could not remove the old attempt {}: {}", old.string(), ec.message());
    fs::remove(Files::backupName(old), ec);
    numbers_.erase(numbers_.begin());
  }
  const std::string name = nameOf(number);
  files_.saveInBackground(name, replayJson(replay));
  numbers_.push_back(number);
  queued_.insert(number);
  return name;
}

std::vector<std::string> ReplayArchive::kept() const {
  std::vector<std::string> names;
  for (std::uint64_t n : numbers_) names.push_back(nameOf(n));
  return names;
}

}  // namespace hv
