#pragma once
// The map's rules, apart from its pictures: where the areas lie, which are open, which levels of
// an area can be played, and how the stars add up.
#include <array>
#include <optional>
#include <string_view>

#include "player/score_table.h"

namespace hv {

struct LevelCatalogue;

inline constexpr int kMapLevelCount = 132;
inline constexpr int kLevelsPerMapArea = 12;
inline constexpr int kMapAreaCount = 12;  // the twelfth starts beyond the last level: always coming soon
inline constexpr int kStarsPerArea = 36;
inline constexpr float kMapHeight = 5490;
inline constexpr int kMapBackgrounds = 6;
inline constexpr float kMapBackgroundHeight = 1024;

struct MapArea {
  std::string_view title;
  float x;  // from the screen's horizontal centre
  float y;  // above the map's bottom
};

inline constexpr std::array<MapArea, kMapAreaCount> kMapAreas{{
    {"Ruby Farms", -150, 200},
    {"Summer Seed Market", 140, 700},
    {"Old Maize Mill", -135, 1060},
    {"Camp Chestnut", 120, 1475},
    {"Basil Ridge Inn", -120, 1900},
    {"Chickpea Circus", 120, 2350},
    {"Milky Way Pastures", -130, 2680},
    {"Beetroot Bayou", 0, 3320},
    {"Candy Cove", -110, 3920},
    {"Cayenne Volcano", 60, 4320},
    {"Daikon Den", 80, 4750},
    {"Cayenne Volcano", -60, 5200},
}};

enum class AreaState { Unlocked, Locked, ComingSoon };

struct AreaDecision {
  AreaState state = AreaState::Locked;
  bool unlocksNow = false;  // the last level of the area before was just won: the new-area sequence
  bool reached = false;     // the table reaches into the area already
};

// The first level of area a (from 1).
constexpr int firstLevelOf(int area) {
  return kLevelsPerMapArea * (area - 1) + 1;
}
// The area of a level, or none for a level outside 1..132.
std::optional<int> areaOfLevel(int level);
// Levels that can be played: those of the catalogue, at most 132. An area beyond them is coming
// soon, whatever the table holds.
int playableLevels(const LevelCatalogue& catalogue);

AreaDecision decideArea(const ScoreTable& table, int area, int playable);

enum class LevelButtonKind { Won, Next, Closed };
LevelButtonKind levelButtonKind(const ScoreTable& table, int level, int playable);

// The stars of a level from its best score in the table (0 for a level without one).
int starsOf(const LevelCatalogue& catalogue, const ScoreTable& table, int level);
int areaStars(const LevelCatalogue& catalogue, const ScoreTable& table, int area);

// The map's scroll offset that puts an area's node at the screen's vertical centre, within the
// map's bounds (and the extra limit given).
float centredOffset(int area, float screenHeight, float limit = kMapHeight);

}  // namespace hv
