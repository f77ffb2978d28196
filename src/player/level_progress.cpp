/*
 * Turns the index of the first score of 0 or less into a level counted from 1: scores 500, 300, 0
 * give 3.
 */
#include "player/level_progress.h"

#include <algorithm>

namespace hv {

int nextLevel(const ScoreTable& table) {
  const auto& scores = table.scores();
  const auto unwon = std::find_if(scores.begin(), scores.end(), [](std::int64_t s) { return s <= 0; });
  return int(unwon - scores.begin()) + 1;
}

bool isPractice(const ScoreTable& table, int level) {
  return !table.bestScore(level) && level > nextLevel(table);
}

}  // namespace hv
