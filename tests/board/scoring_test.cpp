/*
 * Pins the points for chained and marked pieces and the sound for a chain's length, mostly at the
 * values where the result changes.
 */
#include "board/scoring.h"

#include <gtest/gtest.h>

namespace hv {
namespace {

TEST(Scoring, ASevenChainOfPlainRororosScores1200) {
  int total = 0;
  for (int i = 1; i <= 7; ++i) total += chainPiecePoints(i, 1);
  EXPECT_EQ(total, 1200);
}

TEST(Scoring, PiecePointsAreCappedAt1000) {
  EXPECT_EQ(chainPiecePoints(20, 1), 950);
  EXPECT_EQ(chainPiecePoints(21, 1), 1000);
  EXPECT_EQ(chainPiecePoints(30, 1), 1000);
  EXPECT_EQ(chainPiecePoints(3, 2), 200);
  // 400 is not a multiple of 3, so the second argument does not simply multiply the points.
  EXPECT_EQ(chainPiecePoints(5, 3), 400);
  EXPECT_EQ(chainPiecePoints(2, 12), 1000);
}

TEST(Scoring, MarkedCellsScoreByTheirMultiplier) {
  EXPECT_EQ(highlightedPiecePoints(1, false), 100);
  EXPECT_EQ(highlightedPiecePoints(3, false), 300);
  EXPECT_EQ(highlightedPiecePoints(11, false), 1000);
  // With the flag set, even a multiplier of 1 gives the full 1000.
  EXPECT_EQ(highlightedPiecePoints(1, true), 1000);
}

TEST(Scoring, MatchSoundByChainLength) {
  EXPECT_EQ(matchSound(14, 3), std::optional<std::string>("match3"));
  EXPECT_EQ(matchSound(13, 3), std::optional<std::string>("match2"));
  EXPECT_EQ(matchSound(7, 1), std::optional<std::string>("match2"));
  EXPECT_EQ(matchSound(3, 2), std::optional<std::string>("match1"));
  // The same length gives match1 when the second argument is 2.
  EXPECT_EQ(matchSound(3, 3), std::nullopt);
}

}  // namespace
}  // namespace hv
