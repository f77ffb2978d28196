// Weeds: destroyed by the first hit of a chain, however many sides it touches; their fall and
// landing shapes with the "fall" sound; their burst.
#include <cmath>
#include <set>

#include "piece_fixture.h"
#include "pieces/weed.h"

namespace hv::testing {
namespace {

using WeedTest = PieceFixture;

// The first attack sets wasAttacked, and that flag makes later calls return false, whatever their
// first argument or second flag.
TEST_F(WeedTest, FirstHitDestroysASecondOfTheSameChainDoesNot) {
  auto weed = place(Weed::create(context));
  EXPECT_TRUE(weed->attack(0));
  EXPECT_TRUE(weed->wasAttacked);
  EXPECT_FALSE(weed->attack(100)) << "hit from a second side of the same chain";
  EXPECT_FALSE(weed->attack(100, true)) << "a powerup area of the same chain";
  // Running on for 200 ms gives a delayed sound time to show up before the list is checked.
  rt.advance(200);
  EXPECT_TRUE(sounds.empty()) << "the scene plays \"weed\" when it removes the weed";
}

TEST_F(WeedTest, ResetRearmsTheHit) {
  auto weed = place(Weed::create(context));
  // ASSERT, because the checks after reset prove nothing unless the first hit really landed.
  ASSERT_TRUE(weed->attack(0));
  weed->reset();
  EXPECT_FALSE(weed->wasAttacked);
  EXPECT_TRUE(weed->attack(0));
}

// One landing and the sprite width expected at its flattest, from a rest scale of 0.5: 0.56 for a
// fall count of 1 and 0.60 for 5.
struct LandingCase {
  int fallCount;
  float xScale;
};

class WeedLandingTest : public WeedTest, public ::testing::WithParamInterface<LandingCase> {};

TEST_P(WeedLandingTest, SquashesByFallCountThenSpringsBack) {
  auto weed = place(Weed::create(context));
  weed->simpleSquish(GetParam().fallCount);
  EXPECT_EQ(weed->squishState, "squish");
  rt.advance(100);
  EXPECT_NEAR(weed->sprite->xScale, GetParam().xScale, 1e-4);
  EXPECT_NEAR(weed->sprite->yScale, 0.4f, 1e-4);
  // 300 ms after landing both scales are back at rest, and the single sound shows that springing
  // back adds no second one.
  rt.advance(200);
  EXPECT_EQ(weed->squishState, "back");
  EXPECT_FLOAT_EQ(weed->sprite->xScale, 0.5f);
  EXPECT_FLOAT_EQ(weed->sprite->yScale, 0.5f);
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0].id, "fall");
}

INSTANTIATE_TEST_SUITE_P(FallCounts, WeedLandingTest,
                         ::testing::Values(LandingCase{1, 0.56f}, LandingCase{5, 0.60f}));

TEST_F(WeedTest, LandingWithoutFallCountCountsAsOne) {
  auto weed = place(Weed::create(context));
  weed->simpleSquish();
  rt.advance(100);
  EXPECT_NEAR(weed->sprite->xScale, 0.56f, 1e-4);
}

// The volume varies between calls, so 60 landings must hit all five steps and nothing else. If the
// steps were equally likely, a run would miss one of them about 8 times in a million. No frame
// runs in the loop, so the sound has to start inside simpleSquish itself.
TEST_F(WeedTest, FallVolumesAreTenthsUpToFourTenths) {
  auto weed = place(Weed::create(context));
  std::set<int> tenths;
  for (int i = 0; i < 60; ++i) {
    weed->simpleSquish(1);
    // Rounding, not truncating, keeps a float such as 0.3 times 10 from landing in the wrong
    // tenth.
    tenths.insert(int(std::lround(sounds.back().volume * 10)));
  }
  EXPECT_EQ(tenths, (std::set<int>{0, 1, 2, 3, 4}));
}

// The state changes at the call, but the sprite keeps its rest scale through the 200 ms delay,
// here checked at 150 ms.
TEST_F(WeedTest, StretchWaitsForItsDelayAndStaysUntilLanding) {
  auto weed = place(Weed::create(context));
  weed->stretch(200);
  EXPECT_EQ(weed->squishState, "stretch");
  rt.advance(150);
  EXPECT_FLOAT_EQ(weed->sprite->xScale, 0.5f);
  rt.advance(400);
  EXPECT_NEAR(weed->sprite->xScale, 0.4f, 1e-4);
  EXPECT_NEAR(weed->sprite->yScale, 0.55f, 1e-4);
  rt.advance(1000);
  EXPECT_NEAR(weed->sprite->xScale, 0.4f, 1e-4) << "still stretched";
}

// An uncancelled stretch would start at 200 ms and leave the sprite near 0.4 by 0.55.
TEST_F(WeedTest, ANewShapeCancelsTheRunningOne) {
  auto weed = place(Weed::create(context));
  weed->stretch(200);
  weed->simpleSquish(1);
  rt.advance(400);
  EXPECT_EQ(weed->squishState, "back");
  EXPECT_FLOAT_EQ(weed->sprite->xScale, 0.5f) << "the waiting stretch was cancelled";
  EXPECT_FLOAT_EQ(weed->sprite->yScale, 0.5f);
}

TEST_F(WeedTest, SelectionAndSquishDoNothing) {
  auto weed = place(Weed::create(context));
  weed->isSelected(true);
  weed->squish();
  EXPECT_FALSE(weed->isSelectable);
  EXPECT_EQ(weed->squishState, "back");
  // No running tween shows that neither call started a shape.
  EXPECT_EQ(rt.tweens().activeCount(), 0);
}

TEST_F(WeedTest, SplatIsAWeedBurst) {
  auto weed = place(Weed::create(context), 92, 184);
  auto splat = weed->createSplat();
  EXPECT_FLOAT_EQ(splat->x, 92);
  EXPECT_FLOAT_EQ(splat->y, 184);
  ASSERT_EQ(emitters.size(), 1u);
  const auto& d = emitters[0].description;
  EXPECT_EQ(emitters[0].source, "splash_particle.json");
  EXPECT_EQ(d["textureFileName"], "graphics/weed_particle.png");
  EXPECT_EQ(d["maxParticles"], 16);
  EXPECT_EQ(d["startParticleSize"], 35);
  EXPECT_EQ(d["speedVariance"], 320);
  EXPECT_EQ(splat->numChildren(), 1) << "the emitter only, no splat image";
}

}  // namespace
}  // namespace hv::testing
