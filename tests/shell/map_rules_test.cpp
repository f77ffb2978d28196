// Which areas of the map are open, which levels of an area can be played, and the stars shown,
// from the best-score table and the catalogue.
#include <gtest/gtest.h>

#include <vector>

#include "levels/level_catalogue.h"
#include "shell/map_rules.h"

namespace hv {
namespace {

// Checks the map's rules by calling them directly with small score tables, with no scene or saved
// file involved. A table is a list in level order: its first entry belongs to level 1, and won(12)
// stands for levels 1 to 12 won with 1000 points each. A 0 marks a level that was reached but not
// won, which the area cases tell apart from a missing entry. Each test builds its own tables and
// catalogue, so the tests share no state and can run in any order.
std::vector<std::int64_t> won(int levels, std::int64_t score = 1000) {
  return std::vector<std::int64_t>(std::size_t(levels), score);
}

TEST(MapRules, AreasOpenWithTheLastLevelOfTheAreaBefore) {
  struct Case {
    const char* what;
    std::vector<std::int64_t> scores;
    int area;
    int playable;
    AreaState state;
    bool unlocksNow, reached;
  };
  // Twelve wins and a 0 make 13 entries. The 0 for level 13 turns area 2 from unlocking now into
  // already reached.
  auto upTo13 = won(12);
  upTo13.push_back(0);
  // Area n opens with level 12 * (n - 1), so area 11 needs level 120. The catalogue's end
  // outweighs the scores: with 24 playable levels, area 3 would start at level 25 and stays coming
  // soon even with 40 wins.
  const std::vector<Case> cases{
      {"area 1 is always open", {}, 1, 132, AreaState::Unlocked, false, true},
      {"an empty table locks area 2", {}, 2, 132, AreaState::Locked, false, false},
      {"level 11 won is not enough", won(11), 2, 132, AreaState::Locked, false, false},
      {"level 12 won for the first time", won(12), 2, 132, AreaState::Unlocked, true, false},
      {"reached: 0 saved for level 13", upTo13, 2, 132, AreaState::Unlocked, false, true},
      {"the area after stays locked", upTo13, 3, 132, AreaState::Locked, false, false},
      {"area 11 opens after level 120", won(120), 11, 132, AreaState::Unlocked, true, false},
      {"area 12 lies beyond the last level", won(132), 12, 132, AreaState::ComingSoon, false, false},
      {"area 12 even with a longer table", won(140), 12, 132, AreaState::ComingSoon, false, false},
      {"levels not in the catalogue come soon", won(24), 3, 24, AreaState::ComingSoon, false, false},
      {"locked areas beyond them come soon too", {}, 5, 24, AreaState::ComingSoon, false, false},
      {"scores beyond the catalogue open nothing", won(40), 3, 24, AreaState::ComingSoon, false, false},
  };
  for (const auto& c : cases) {
    const AreaDecision d = decideArea(ScoreTable(c.scores), c.area, c.playable);
    EXPECT_EQ(d.state, c.state) << c.what;
    EXPECT_EQ(d.unlocksNow, c.unlocksNow) << c.what;
    EXPECT_EQ(d.reached, c.reached) << c.what;
  }
}

TEST(MapRules, LevelButtonsAreWonNextOrClosed) {
  using K = LevelButtonKind;
  struct Case {
    std::vector<std::int64_t> scores;
    int level;
    K kind;
  };
  // A 0 does not count as a win, so {0} keeps level 1 next and level 2 closed, while {900} moves
  // next on to level 2.
  const std::vector<Case> cases{
      {{}, 1, K::Next},       {{}, 2, K::Closed},       {{900}, 1, K::Won}, {{900}, 2, K::Next},
      {{900}, 3, K::Closed},  {{900, 0}, 2, K::Next},   {{0}, 1, K::Next},  {{0}, 2, K::Closed},
      {won(12), 13, K::Next}, {won(24), 25, K::Closed},  // beyond a catalogue of 24
      {won(5), 0, K::Closed},
  };
  for (const auto& c : cases)
    EXPECT_EQ(levelButtonKind(ScoreTable(c.scores), c.level, 24), c.kind) << "level " << c.level;
}

TEST(MapRules, AnAreasStarsAddUpItsLevels) {
  LevelCatalogue catalogue;
  for (int i = 0; i < 24; ++i) {
    LevelDefinition level;
    level.Stars = {100, 200, 300};
    catalogue.levels.push_back(level);
  }
  // Level 1: 3 stars, 2: 1, 3: 2, 4: reached only; level 13 (area 2): 3.
  std::vector<std::int64_t> scores{300, 150, 250, 0, 50, 0, 0, 0, 0, 0, 0, 0, 999};
  const ScoreTable table(scores);
  EXPECT_EQ(starsOf(catalogue, table, 1), 3);
  EXPECT_EQ(starsOf(catalogue, table, 4), 0);
  EXPECT_EQ(starsOf(catalogue, table, 5), 0) << "below the first threshold";
  EXPECT_EQ(starsOf(catalogue, table, 30), 0) << "not in the catalogue";
  // Levels 1 to 3 give 3 + 1 + 2; the 50 points of level 5 add nothing.
  EXPECT_EQ(areaStars(catalogue, table, 1), 6);
  EXPECT_EQ(areaStars(catalogue, table, 2), 3);
  EXPECT_EQ(areaStars(catalogue, table, 3), 0);
}

TEST(MapRules, AreasAndOffsets) {
  EXPECT_EQ(areaOfLevel(1), 1);
  EXPECT_EQ(areaOfLevel(12), 1);
  EXPECT_EQ(areaOfLevel(13), 2);
  EXPECT_EQ(areaOfLevel(132), 11);
  // Eleven areas of 12 levels end at 132, so 133 gives an empty result, as 0 does.
  EXPECT_FALSE(areaOfLevel(133));
  EXPECT_FALSE(areaOfLevel(0));
  // The node of area 2 (700 above the bottom) at the middle of a screen 1024 high.
  EXPECT_EQ(centredOffset(2, 1024), 700 - 512);
  EXPECT_EQ(centredOffset(1, 1024), 0) << "never below the map's bottom";
  EXPECT_EQ(centredOffset(12, 1024), 5490 - 1024) << "never above its top";
  // The expected value is the third argument itself, with no screen height taken off it.
  EXPECT_EQ(centredOffset(11, 1024, 4000), 4000);
}

}  // namespace
}  // namespace hv
