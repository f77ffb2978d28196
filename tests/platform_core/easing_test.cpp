/*
 * Checks the easing curves by sampling them over 0 to 1. One table pairs each curve with its name;
 * it drives the checks of end points and of lookup by name, while the shape tests pick out the
 * curves that share a property. Overshoot is measured by scanning for the highest or lowest
 * sample.
 */
#include "platform/anim/easing.h"

#include <gtest/gtest.h>

#include <string>

namespace hv {
namespace {

struct NamedCurve {
  const char* name;
  ease::Curve curve;
};

// The order matters: the test for curves that do not go back picks entries 0 to 3 and 8 by
// position.
const NamedCurve kCurves[] = {
    {"linear", ease::linear},         {"inQuad", ease::inQuad},     {"outQuad", ease::outQuad},
    {"inOutQuad", ease::inOutQuad},   {"outJelly", ease::outJelly}, {"inElastic", ease::inElastic},
    {"outElastic", ease::outElastic}, {"outBack", ease::outBack},   {"inOutExpo", ease::inOutExpo},
};

// Takes 1001 evenly spaced samples, both ends included, so a peak narrower than a thousandth could
// be missed.
float highest(ease::Curve c) {
  float most = -1e9f;
  for (int i = 0; i <= 1000; ++i) most = std::max(most, c(float(i) / 1000));
  return most;
}
float lowest(ease::Curve c) {
  float least = 1e9f;
  for (int i = 0; i <= 1000; ++i) least = std::min(least, c(float(i) / 1000));
  return least;
}

TEST(EasingTest, EveryCurveStartsAtZeroAndEndsAtOne) {
  for (const auto& c : kCurves) {
    EXPECT_NEAR(c.curve(0), 0, 1e-6) << c.name;
    EXPECT_NEAR(c.curve(1), 1, 1e-6) << c.name;
  }
}

TEST(EasingTest, ByNameFindsEveryCurveAndNothingElse) {
  for (const auto& c : kCurves) {
    auto found = ease::byName(c.name);
    ASSERT_TRUE(found.has_value()) << c.name;
    // Compares function pointers, so the lookup must return the very same function and not one
    // that merely behaves alike.
    EXPECT_EQ(*found, c.curve) << c.name;
  }
  EXPECT_FALSE(ease::byName("outBounce").has_value());
  EXPECT_FALSE(ease::byName("").has_value());
}

TEST(EasingTest, OvershootingCurvesRiseAboveOneInBetween) {
  struct Case {
    NamedCurve c;
    float atLeast, atMost;
  };
  // The end value 1 is among the samples, so the lower bound must lie above 1 to prove a real
  // overshoot.
  const Case cases[] = {
      {{"outBack", ease::outBack}, 1.05f, 1.15f},  // about 10%
      {{"outJelly", ease::outJelly}, 1.05f, 1.5f},
      {{"outElastic", ease::outElastic}, 1.05f, 1.5f},
  };
  for (const auto& k : cases) {
    const float most = highest(k.c.curve);
    EXPECT_GT(most, k.atLeast) << k.c.name;
    EXPECT_LT(most, k.atMost) << k.c.name;
  }
  EXPECT_LT(lowest(ease::inElastic), -0.05f) << "inElastic swings below 0 before it leaves";
}

TEST(EasingTest, JellySettlesAtTheEnd) {
  EXPECT_NEAR(ease::outJelly(0.95f), 1, 0.01);
  EXPECT_GT(ease::outJelly(0.1f), 0.3f) << "a quick rise";
}

TEST(EasingTest, QuadraticCurvesLieOnTheirSideOfLinear) {
  // Leaves out 0 and 1, where the curves meet the straight line and a strict comparison would
  // fail; inOutQuad also meets it at 0.5.
  for (int i = 1; i < 100; ++i) {
    const float t = float(i) / 100;
    EXPECT_LT(ease::inQuad(t), t) << t;
    EXPECT_GT(ease::outQuad(t), t) << t;
    if (t < 0.5f) {
      EXPECT_LT(ease::inOutQuad(t), t) << t;
    } else if (t > 0.5f) {
      EXPECT_GT(ease::inOutQuad(t), t) << t;
    }
  }
}

// Symmetric about the middle means c(t) + c(1 - t) = 1, so a value below 0.01 at 0.2 goes with one
// above 0.99 at 0.8.
TEST(EasingTest, InOutCurvesAreSymmetric) {
  for (const auto& c : {NamedCurve{"inOutExpo", ease::inOutExpo}, NamedCurve{"inOutQuad", ease::inOutQuad}}) {
    EXPECT_NEAR(c.curve(0.5f), 0.5f, 1e-6) << c.name;
    for (int i = 0; i <= 100; ++i) {
      const float t = float(i) / 100;
      EXPECT_NEAR(c.curve(t) + c.curve(1 - t), 1, 1e-5) << c.name << " at " << t;
    }
  }
  EXPECT_LT(ease::inOutExpo(0.2f), 0.01f) << "slow start";
  EXPECT_GT(ease::inOutExpo(0.8f), 0.99f) << "slow end";
}

TEST(EasingTest, NonOvershootingCurvesNeverGoBack) {
  for (const auto& c : {kCurves[0], kCurves[1], kCurves[2], kCurves[3], kCurves[8]}) {
    float previous = c.curve(0);
    for (int i = 1; i <= 1000; ++i) {
      const float v = c.curve(float(i) / 1000);
      // ASSERT ends the test at the first bad sample instead of reporting up to a thousand of
      // them.
      ASSERT_GE(v, previous) << c.name;
      ASSERT_LE(v, 1.f + 1e-6f) << c.name;
      previous = v;
    }
  }
}

}  // namespace
}  // namespace hv
