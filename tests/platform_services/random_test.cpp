/*
 * Checks the Random generator in two ways. Fixed seeds must give exact sequences of raw values,
 * fractions and integers, so that the same seed plays out alike everywhere. Other tests check
 * properties: inclusive bounds, extreme and empty intervals, reseeding, and an even spread. All
 * seeds are constants, so a test gives the same result on each run.
 */
#include "platform/random.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <stdexcept>
#include <vector>

namespace hv {
namespace {

// The golden numbers below were computed by a separate reference implementation of splitmix64 and
// xoshiro256** (which reproduces the published xoshiro256** outputs 11520, 0, 1509978240 for the
// state {1, 2, 3, 4}). The same seed must give these on every machine.
TEST(Random, RawSequenceForSeedOneIsFixed) {
  Random random(1);
  const std::array<std::uint64_t, 5> expected = {0xb3f2af6d0fc710c5ULL, 0x853b559647364ceaULL,
                                                 0x92f89756082a4514ULL, 0x642e1c7bc266a3a7ULL,
                                                 0xb27a48e29a233673ULL};
  for (std::uint64_t value : expected) EXPECT_EQ(random.next(), value);
}

// These are the raw values of the test above scaled to the range from 0 to 1: 0xb3f2af6d0fc710c5
// divided by 2^64 is about 0.7029. One fraction uses up one raw value.
TEST(Random, FractionSequenceForSeedOneIsFixed) {
  Random random(1);
  const std::array<double, 5> expected = {0.7029218331588505, 0.5204366199388569, 0.5741057000197225,
                                          0.39132860204190445, 0.6971784165599615};
  for (double value : expected) EXPECT_DOUBLE_EQ(random.random(), value);
}

// One row of the integer test: the draws that random(m, n) must give in order after seeding. The
// length of expected sets how many are drawn.
struct IntegerCase {
  std::uint64_t seed;
  std::int64_t m;
  std::int64_t n;
  std::vector<std::int64_t> expected;
};

TEST(Random, IntegerSequencesAreFixed) {
  // The first row agrees with the fractions above: 0.7029 * 6 is about 4.2, and 1 + 4 gives 5;
  // 0.5204 * 6 is about 3.1, which gives 4.
  const std::vector<IntegerCase> cases = {
      {1, 1, 6, {5, 4, 4, 3, 5, 1, 1, 3, 6, 4, 6, 6, 6, 5, 4, 6, 1, 3, 1, 1}},
      {42, 1, 100, {9, 38, 69, 93, 100, 77, 72, 86, 77, 59}},
      {2024, -3, 3, {-3, 2, -3, -2, 2, -2, -1, -2, 0, -3, 2, 3}},
  };
  for (const auto& c : cases) {
    Random random(c.seed);
    std::vector<std::int64_t> got;
    for (std::size_t i = 0; i < c.expected.size(); ++i) got.push_back(random.random(c.m, c.n));
    EXPECT_EQ(got, c.expected) << "seed " << c.seed << ", random(" << c.m << ", " << c.n << ")";
  }
}

TEST(Random, OneArgumentFormCountsFromOne) {
  Random a(1);
  Random b(1);
  // Two generators with one seed run in step, so this also shows that both forms use up the same
  // number of raw values.
  for (int i = 0; i < 50; ++i) EXPECT_EQ(a.random(6), b.random(1, 6));
}

TEST(Random, ReseedingRestartsTheSequence) {
  Random random(7);
  const std::uint64_t first = random.next();
  // Moves the state on once more, so that seed() has to restart it and not merely step back by
  // one.
  random.next();
  random.seed(7);
  EXPECT_EQ(random.next(), first);
  random.seed(8);
  EXPECT_NE(random.next(), first);
}

TEST(Random, BoundsAreInclusiveAndNeverExceeded) {
  Random random(99);
  bool sawLow = false;
  bool sawHigh = false;
  for (int i = 0; i < 2000; ++i) {
    const auto v = random.random(3, 5);
    ASSERT_GE(v, 3);
    ASSERT_LE(v, 5);
    sawLow = sawLow || v == 3;
    sawHigh = sawHigh || v == 5;
    const double f = random.random();
    ASSERT_GE(f, 0.0);
    ASSERT_LT(f, 1.0);
  }
  EXPECT_TRUE(sawLow);
  EXPECT_TRUE(sawHigh);
  // An interval of one value is allowed and gives that value.
  EXPECT_EQ(random.random(4, 4), 4);
  EXPECT_EQ(random.random(1), 1);
}

TEST(Random, ExtremeIntervalsStayInside) {
  Random random(5);
  const std::int64_t lo = std::numeric_limits<std::int64_t>::min();
  const std::int64_t hi = std::numeric_limits<std::int64_t>::max();
  for (int i = 0; i < 100; ++i) {
    // Intervals touching either end of the type show up an overflow when the offset is added to
    // the lower bound.
    const auto v = random.random(hi - 1, hi);
    EXPECT_TRUE(v == hi - 1 || v == hi);
    const auto w = random.random(lo, lo + 2);
    EXPECT_TRUE(w >= lo && w <= lo + 2);
  }
  // The interval holds 2^64 values, a count that wraps to 0 in 64 bits and would trap as a
  // divisor. The result is not checked, since any 64-bit value lies inside.
  random.random(lo, hi);  // the full range must not trap
}

TEST(Random, EmptyIntervalsAreErrors) {
  Random random(1);
  // random(0) means the interval from 1 to 0, which is as empty as 5 to 4.
  EXPECT_THROW(random.random(0), std::invalid_argument);
  EXPECT_THROW(random.random(5, 4), std::invalid_argument);
}

TEST(Random, DrawsAreRoughlyUniform) {
  // 60000 draws over 6 faces: each count is 10000 give or take 5 standard deviations (~456).
  Random random(12345);
  std::array<int, 6> counts{};
  for (int i = 0; i < 60000; ++i) ++counts[static_cast<std::size_t>(random.random(6) - 1)];
  for (int count : counts) {
    EXPECT_GT(count, 9544);
    EXPECT_LT(count, 10456);
  }
  std::array<int, 10> deciles{};
  // A fraction is below 1, so the index stays within 0 to 9. Each tenth expects 5000 draws with a
  // standard deviation of about 67, so the limits of 300 either way are about 4.5 deviations.
  for (int i = 0; i < 50000; ++i) ++deciles[static_cast<std::size_t>(random.random() * 10)];
  for (int count : deciles) {
    EXPECT_GT(count, 4700);
    EXPECT_LT(count, 5300);
  }
}

}  // namespace
}  // namespace hv
