/*
 * Works out the map's state from the score table and the catalogue, and stores nothing between
 * calls. Areas and levels count from 1, and playableLevels() gives the limit beyond which areas
 * and level buttons stay shut.
 */
#include "shell/map_rules.h"

#include <algorithm>

#include "levels/level_catalogue.h"
#include "ui/buttons.h"

namespace hv {

std::optional<int> areaOfLevel(int level) {
  if (level < 1 || level > kMapLevelCount) return std::nullopt;
  // Level 12 gives 11 / 12 + 1 = 1, and level 13 gives 12 / 12 + 1 = 2.
  return (level - 1) / kLevelsPerMapArea + 1;
}

int playableLevels(const LevelCatalogue& catalogue) {
  return std::clamp(catalogue.count(), 0, kMapLevelCount);
}

AreaDecision decideArea(const ScoreTable& table, int area, int playable) {
  const int f = firstLevelOf(area);
  if (area == 1) return {.state = AreaState::Unlocked, .reached = true};
  const bool hasFirst = table.bestScore(f).has_value();
  if (!hasFirst) {
    if (table.bestScore(f - 1) && f <= playable) return {.state = AreaState::Unlocked, .unlocksNow = true};
    return {.state = f <= playable ? AreaState::Locked : AreaState::ComingSoon};
  }
  // A score in the table doesn't open an area whose first level can't be played.
  if (f > playable) return {.state = AreaState::ComingSoon};
  return {.state = AreaState::Unlocked, .reached = true};
}

LevelButtonKind levelButtonKind(const ScoreTable& table, int level, int playable) {
  if (level < 1 || level > playable) return LevelButtonKind::Closed;
  const auto best = table.bestScore(level);
  if (best && *best > 0) return LevelButtonKind::Won;
  // A best score of 0 counts as open but not won.
  if (level == 1 || (best && *best == 0)) return LevelButtonKind::Next;
  const auto before = table.bestScore(level - 1);
  if (!best && before && *before > 0) return LevelButtonKind::Next;
  return LevelButtonKind::Closed;
}

int starsOf(const LevelCatalogue& catalogue, const ScoreTable& table, int level) {
  const auto best = table.bestScore(level);
  if (!best || *best <= 0 || !catalogue.level(level)) return 0;
  return GetStarsForLevel(catalogue, level, *best);
}

int areaStars(const LevelCatalogue& catalogue, const ScoreTable& table, int area) {
  int sum = 0;
  for (int level = firstLevelOf(area); level < firstLevelOf(area + 1); ++level)
    sum += starsOf(catalogue, table, level);
  return sum;
}

float centredOffset(int area, float screenHeight, float limit) {
  const float top = std::max(0.f, kMapHeight - screenHeight);
  // The area must be 1 to 12, as it indexes the table. On a screen 1024 high, area 3 gives 1060 -
  // 512 = 548, while area 1 gives 200 - 512 = -312 and is held at 0.
  const float y = kMapAreas[std::size_t(area - 1)].y - screenHeight / 2;
  return std::clamp(y, 0.f, std::min(top, limit));
}

}  // namespace hv
