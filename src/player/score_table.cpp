/*
 * Keeps the best score of each level in a vector where the position is the level, so the length
 * doubles as the player's progress. load() reads and checks the file through fromJson(), repairs
 * it on disk when entries were bad, and hands back a separate copy. Changes to that copy reach the
 * file only when the caller saves it. Entries are added or raised, never removed or lowered, by
 * recordScore(), unlockLevel() and merge().
 */
#include "player/score_table.h"

#include "platform/json_reader.h"
#include "platform/log.h"
#include "player/json_number.h"

#include <limits>

namespace hv {

namespace {

// A best score is a whole number of points from 0 (reached, not won) to what a level can score.
constexpr std::int64_t kHighestScore = std::numeric_limits<int>::max();

std::string shapeOfTable(const nlohmann::json& value) {
  return value.is_array() ? std::string() : "not an array";
}

}  // namespace

std::optional<ScoreTable> ScoreTable::fromJson(const nlohmann::json& value, std::string_view source,
                                               bool* sound) {
  // Set at the start because the branches below only ever clear it.
  if (sound) *sound = true;
  if (!value.is_array()) {
    log::line("{}: the score table is not an array", source);
    if (sound) *sound = false;
    return std::nullopt;
  }
  std::vector<std::int64_t> scores;
  scores.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    auto score = wholeNumber<std::int64_t>(value[i]);
    if (score && *score >= 0 && *score <= kHighestScore) {
      scores.push_back(*score);
    } else {
      // Keeping the place keeps every later level reached; only this level's stars are lost.
      log::line("{}: the score of level {} is not a whole number from 0 to {} ({}); it counts as 0", source,
                i + 1, kHighestScore, jsonExcerpt(value[i], 40));
      scores.push_back(0);
      if (sound) *sound = false;
    }
  }
  return ScoreTable(std::move(scores));
}

std::optional<ScoreTable> ScoreTable::load(const Files& files, bool* unreadable) {
  LoadResult saved = files.read(fileName, shapeOfTable);
  if (unreadable) *unreadable = saved.unreadable;
  if (!saved.value) return std::nullopt;
  const std::string path = files.documentsPath(fileName).string();
  bool sound = true;
  std::optional<ScoreTable> table = fromJson(*saved.value, path, &sound);
  // An unreadable file is neither copied nor rewritten. Otherwise the copy comes first, since the
  // save that follows replaces the bad entries for good.
  if (!sound && !saved.unreadable) {
    if (auto aside = files.keepAside(fileName))
      log::line("{}: the file as found is kept as {}", path, aside->string());
    if (table) table->save(files);
  }
  return table;
}

ScoreTable ScoreTable::loadOrCreate(const Files& files) {
  bool unreadable = false;
  if (std::optional<ScoreTable> table = load(files, &unreadable)) return *table;
  ScoreTable empty;
  // A table that exists but cannot be read may hold every level won: it is never replaced.
  if (!unreadable) empty.save(files);
  return empty;
}

bool ScoreTable::save(const Files& files) const {
  return files.save(fileName, toJson());
}

void ScoreTable::saveInBackground(const Files& files) const {
  files.saveInBackground(fileName, toJson());
}

std::optional<std::int64_t> ScoreTable::bestScore(int level) const {
  // Levels count from 1 and the vector from 0: with three entries, levels 1 to 3 are answered from
  // indexes 0 to 2.
  if (level < 1 || level > this->level()) return std::nullopt;
  return scores_[static_cast<std::size_t>(level - 1)];
}

bool ScoreTable::recordScore(int level, std::int64_t score) {
  if (level < 1) return false;
  std::optional<std::int64_t> best = bestScore(level);
  // An equal score is not stored either, so the caller sees false when nothing changed.
  if (best && *best >= score) return false;
  // With {300, 0}, a score of 250 on level 4 gives {300, 0, 0, 250}: level 3 counts as reached,
  // and level() becomes 4.
  if (level > this->level()) scores_.resize(static_cast<std::size_t>(level), 0);
  scores_[static_cast<std::size_t>(level - 1)] = score;
  return true;
}

bool ScoreTable::unlockLevel(int level) {
  if (level < 1 || level <= this->level()) return false;
  scores_.resize(static_cast<std::size_t>(level), 0);
  return true;
}

// Merging {100, 500, 50} into {200, 300} gives {200, 500, 50}. Local entries past mergeLimit stay
// as they are.
void ScoreTable::merge(const std::vector<std::int64_t>& online) {
  for (std::size_t k = 0; k < static_cast<std::size_t>(mergeLimit); ++k) {
    const bool local = k < scores_.size();
    const bool remote = k < online.size();
    if (!local && !remote) break;
    if (!remote) continue;
    // Every earlier index is filled by now, so the table's size equals k and push_back lands on
    // the right level.
    if (!local) {
      scores_.push_back(online[k]);
    } else if (online[k] > scores_[k]) {
      scores_[k] = online[k];
    }
  }
}

}  // namespace hv
