// Webs: one hit, the spreading entrance and its length, squashes that spring back, their burst.
#include "pieces/web.h"
#include "piece_fixture.h"

namespace hv::testing {
namespace {

using WebTest = PieceFixture;

// A web has no health to count down: its first hit answers true, and only the flag cleared by
// reset holds back a second. Its entrance scales and fades the whole piece, while the squashes
// scale the sprite inside it, so the two can be checked apart. The tests start one of these, step
// the clock and read the scales.
TEST_F(WebTest, FirstHitDestroysOncePerChain) {
  auto web = place(Web::create(context));
  EXPECT_TRUE(web->attack(0));
  EXPECT_FALSE(web->attack(0));
  web->reset();
  EXPECT_TRUE(web->attack(0));
  EXPECT_TRUE(sounds.empty()) << "the scene plays \"web_removed\"";
}

TEST_F(WebTest, SpreadGrowsTheWholePieceInOverASecond) {
  auto web = place(Web::create(context));
  EXPECT_DOUBLE_EQ(web->spread(), 1000);
  // Read before any frame has run, so spread itself must set the starting values; otherwise the
  // web would show at full size first.
  EXPECT_FLOAT_EQ(web->alpha, 0);
  EXPECT_FLOAT_EQ(web->xScale, 0.1f);
  EXPECT_FLOAT_EQ(web->yScale, 0.1f);
  EXPECT_FLOAT_EQ(web->sprite->xScale, 0.5f) << "the art keeps its own scale";
  rt.advance(1000);
  EXPECT_FLOAT_EQ(web->alpha, 1);
  EXPECT_FLOAT_EQ(web->xScale, 1);
  EXPECT_FLOAT_EQ(web->yScale, 1);
  EXPECT_EQ(rt.tweens().activeCount(), 0);
  EXPECT_DOUBLE_EQ(web->spread(), 1000) << "every spread answers the same length";
}

TEST_F(WebTest, TheSpreadWobblesPastItsSizeUnlessMotionIsReduced) {
  for (bool reduced : {false, true}) {
    SCOPED_TRACE(reduced ? "reduced motion" : "standard");
    // Set before the web is made and spread, since the pieces read the shared context.
    context.reducedMotion = reduced;
    auto web = place(Web::create(context));
    web->spread();
    float largest = 0;
    // The largest scale is sampled on every frame because the overshoot happens midway and is gone
    // at the end, where both modes rest at 1.
    for (int f = 0; f < 60; ++f) {
      rt.advanceFrames(1);
      largest = std::max(largest, web->xScale);
    }
    EXPECT_FLOAT_EQ(web->xScale, 1);
    if (reduced)
      EXPECT_LE(largest, 1 + 1e-4f);
    else
      EXPECT_GT(largest, 1.05f) << "the standard spread is elastic";
  }
}

TEST_F(WebTest, SquishAndLandingSquashToFourTenthsAndSpringBack) {
  for (bool landing : {false, true}) {
    SCOPED_TRACE(landing ? "simpleSquish" : "squish");
    auto web = place(Web::create(context));
    landing ? web->simpleSquish(3) : web->squish();
    // The squash is at its lowest at 150 ms, and another 320 ms covers the way back to 0.5.
    rt.advance(150);
    EXPECT_NEAR(web->sprite->xScale, 0.4f, 1e-4);
    EXPECT_NEAR(web->sprite->yScale, 0.4f, 1e-4);
    rt.advance(320);
    EXPECT_EQ(web->squishState, "back");
    EXPECT_FLOAT_EQ(web->sprite->xScale, 0.5f);
    EXPECT_FLOAT_EQ(web->sprite->yScale, 0.5f);
  }
  EXPECT_TRUE(sounds.empty());
}

TEST_F(WebTest, SquishBackAtRestStartsNothing) {
  auto web = place(Web::create(context));
  // A new web already has squishState "back", so there is nothing to undo and no tween is started.
  web->squishBack();
  EXPECT_EQ(rt.tweens().activeCount(), 0);
}

TEST_F(WebTest, SplatIsAWebBurst) {
  auto web = place(Web::create(context));
  web->createSplat();
  ASSERT_EQ(emitters.size(), 1u);
  const auto& d = emitters[0].description;
  EXPECT_EQ(d["textureFileName"], "graphics/web_particle.png");
  EXPECT_EQ(d["sourcePositionVariancex"], 40);
  EXPECT_EQ(d["sourcePositionVariancey"], 40);
  EXPECT_EQ(d["maxParticles"], 16);
  EXPECT_EQ(d["startParticleSize"], 35);
  // Stays at the description's own value, whereas a gem's burst raises it to 320.
  EXPECT_EQ(d["speedVariance"], 20) << "not changed for a web";
}

}  // namespace
}  // namespace hv::testing
