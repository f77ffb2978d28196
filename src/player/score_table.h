#pragma once
// The best-score table "score_data.json": element k (from 1) is the best score of level k, 0 for a
// level reached but not yet won. Levels are reached in order, so the table has no gaps and its
// length is the player's level. It has no owner: each writer loads it, changes it and saves it.
#include "platform/files.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace hv {

class ScoreTable {
 public:
  static constexpr std::string_view fileName = "score_data.json";
  // Levels beyond this are never taken from the online account.
  static constexpr int mergeLimit = 300;

  ScoreTable() = default;
  explicit ScoreTable(std::vector<std::int64_t> scores) : scores_(std::move(scores)) {}

  // Nullopt when the file is missing, or broken without a sound previous version. A table with
  // unsound entries (not whole, below 0, above what a level can score) is kept aside as a copy,
  // repaired (each bad entry becomes 0, reached but not won) and saved. `unreadable` tells a
  // table that exists but cannot be read (see Files::read).
  static std::optional<ScoreTable> load(const Files& files, bool* unreadable = nullptr);
  // Start-up: a missing or broken table is replaced on disk by the empty one; one that cannot
  // be read is left alone (this run then has the empty one and saves nothing).
  static ScoreTable loadOrCreate(const Files& files);
  bool save(const Files& files) const;
  // As save(), written by the files' worker thread (see Files::saveInBackground).
  void saveInBackground(const Files& files) const;

  // Reads a JSON array of scores (from the file or the online account); `source` names it in
  // the log. Entries that are not whole numbers become 0; `sound` tells whether there were any.
  static std::optional<ScoreTable> fromJson(const nlohmann::json& value, std::string_view source,
                                            bool* sound = nullptr);
  nlohmann::json toJson() const { return scores_; }

  int level() const { return static_cast<int>(scores_.size()); }
  const std::vector<std::int64_t>& scores() const { return scores_; }
  // Nullopt for a level not reached yet.
  std::optional<std::int64_t> bestScore(int level) const;

  // Stores the score of a won level when it has no entry or a lower one; true when stored.
  // Levels skipped on the way are filled with 0, so the table never has a gap.
  bool recordScore(int level, std::int64_t score);
  // Marks a level reached (0) unless it has an entry; true when the table changed.
  bool unlockLevel(int level);
  // Takes the online account's score wherever it has an entry the table lacks or a higher one.
  void merge(const std::vector<std::int64_t>& online);

 private:
  std::vector<std::int64_t> scores_;
};

}  // namespace hv
