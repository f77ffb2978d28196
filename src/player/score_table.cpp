#include "player/score_table.h"

#include "platform/log.h"
#include "player/json_number.h"

namespace hv {

std::optional<ScoreTable> ScoreTable::fromJson(const nlohmann::json& value, std::string_view source,
                                               bool* sound) {
  if (sound) *sound = true;
  if (!value.is_array()) {
    log::line("{}: the score table is not an array", source);
    if (sound) *sound = false;
    return std::nullopt;
  }
  std::vector<std::int64_t> scores;
  scores.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (auto score = wholeNumber<std::int64_t>(value[i])) {
      scores.push_back(*score);
    } else {
      // Keeping the place keeps every later level reached; only this level's stars are lost.
      log::line("{}: the score of level {} is not a whole number ({}); it counts as 0", source, i + 1,
                value[i].dump());
      scores.push_back(0);
      if (sound) *sound = false;
    }
  }
  return ScoreTable(std::move(scores));
}

std::optional<ScoreTable> ScoreTable::load(const Files& files) {
  std::optional<nlohmann::json> saved = files.load(fileName);
  if (!saved) return std::nullopt;
  const std::string path = files.documentsPath(fileName).string();
  bool sound = true;
  std::optional<ScoreTable> table = fromJson(*saved, path, &sound);
  if (!sound) {
    if (auto aside = files.keepAside(fileName))
      log::line("{}: the file as found is kept as {}", path, aside->string());
    if (table) table->save(files);
  }
  return table;
}

ScoreTable ScoreTable::loadOrCreate(const Files& files) {
  if (std::optional<ScoreTable> table = load(files)) return *table;
  ScoreTable empty;
  empty.save(files);
  return empty;
}

bool ScoreTable::save(const Files& files) const {
  return files.save(fileName, toJson());
}

std::optional<std::int64_t> ScoreTable::bestScore(int level) const {
  if (level < 1 || level > this->level()) return std::nullopt;
  return scores_[static_cast<std::size_t>(level - 1)];
}

bool ScoreTable::recordScore(int level, std::int64_t score) {
  if (level < 1) return false;
  std::optional<std::int64_t> best = bestScore(level);
  if (best && *best >= score) return false;
  if (level > this->level()) scores_.resize(static_cast<std::size_t>(level), 0);
  scores_[static_cast<std::size_t>(level - 1)] = score;
  return true;
}

bool ScoreTable::unlockLevel(int level) {
  if (level < 1 || level <= this->level()) return false;
  scores_.resize(static_cast<std::size_t>(level), 0);
  return true;
}

void ScoreTable::merge(const std::vector<std::int64_t>& online) {
  for (std::size_t k = 0; k < static_cast<std::size_t>(mergeLimit); ++k) {
    const bool local = k < scores_.size();
    const bool remote = k < online.size();
    if (!local && !remote) break;
    if (!remote) continue;
    if (!local) {
      scores_.push_back(online[k]);
    } else if (online[k] > scores_[k]) {
      scores_[k] = online[k];
    }
  }
}

}  // namespace hv
