#pragma once
// The last attempts kept in the data folder: "replays/attempt-000001.json", numbered on, each
// written atomically through Files; once more than kKept are there, the oldest go.
//
//   ReplayArchive archive(files);
//   archive.keep(replay);   // from the recorder's `finished`
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "replay/replay.h"

namespace hv {

class Files;

class ReplayArchive {
 public:
  static constexpr std::size_t kKept = 20;
  static constexpr const char* kFolder = "replays";

  // Finds the attempts kept by earlier runs.
  explicit ReplayArchive(const Files& files);

  // Writes the replay in the background (a failure is a save problem as any other) and removes
  // the oldest beyond kKept. Returns the file's name within the documents folder.
  std::string keep(const Replay& replay);

  // The kept attempts' names within the documents folder, oldest first.
  std::vector<std::string> kept() const;

  // "replays/attempt-000042.json" for 42.
  static std::string nameOf(std::uint64_t number);

 private:
  const Files& files_;
  std::vector<std::uint64_t> numbers_;  // ascending
  std::set<std::uint64_t> queued_;      // written by this run
};

}  // namespace hv
