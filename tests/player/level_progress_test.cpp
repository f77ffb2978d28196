/*
 * Checks nextLevel and isPractice on score tables where the first entry belongs to level 1 and a 0
 * means not won.
 */
#include <gtest/gtest.h>

#include <vector>

#include "player/level_progress.h"

namespace hv {
namespace {

TEST(LevelProgress, TheNextLevelIsTheLowestNotWonAndLevelsBeyondItArePractice) {
  struct Case {
    std::vector<std::int64_t> scores;
    int next;
    std::vector<int> practice, notPractice;
  };
  // With three levels won, as in the last row, the next level is 4, one past the end of the table,
  // and practice begins at 5.
  const std::vector<Case> cases{
      {{}, 1, {2, 5}, {1}},
      {{1200}, 2, {3, 40}, {1, 2}},
      {{1200, 0}, 2, {3}, {1, 2}},                // the first level of an area, unlocked
      {{1200, 0, 0, 700}, 2, {5}, {1, 2, 3, 4}},  // reached levels are never practice
      {{1200, 900, 300}, 4, {5}, {1, 3, 4}},
  };
  for (const auto& c : cases) {
    const ScoreTable table(c.scores);
    EXPECT_EQ(nextLevel(table), c.next) << testing::PrintToString(c.scores);
    for (int level : c.practice) EXPECT_TRUE(isPractice(table, level)) << level;
    for (int level : c.notPractice) EXPECT_FALSE(isPractice(table, level)) << level;
  }
}

}  // namespace
}  // namespace hv
