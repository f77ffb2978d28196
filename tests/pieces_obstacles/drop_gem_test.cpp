// Drop gems: never hit, never reshaped, and their collection burst.
#include "pieces/drop_gem.h"
#include "piece_fixture.h"

namespace hv::testing {
namespace {

using DropGemTest = PieceFixture;

// These tests put a gem in the fixture's layer, call the hit and shape methods, and check that
// neither changes it. The splat test then reads the emitter record that createSplat leaves in the
// fixture.
TEST_F(DropGemTest, NeverDestroyedByHits) {
  auto gem = place(DropGem::create(context));
  EXPECT_FALSE(gem->attack(0));
  EXPECT_FALSE(gem->attack(0, true));
  EXPECT_FALSE(gem->wasAttacked);
  // Set by hand because attack leaves the flag false, so the reset check would otherwise pass
  // without reset doing anything.
  gem->wasAttacked = true;
  gem->reset();
  EXPECT_FALSE(gem->wasAttacked);
}

TEST_F(DropGemTest, FallsAndLandsKeepingItsScaleExactly) {
  auto gem = place(DropGem::create(context));
  gem->isSelected(true);
  gem->stretch(0);
  gem->squish();
  gem->simpleSquish(6);
  gem->squishBack();
  rt.advance(500);
  // An exact comparison, without tolerance, since no tween may have touched the 0.7 at all.
  EXPECT_EQ(gem->sprite->xScale, 0.7f);
  EXPECT_EQ(gem->sprite->yScale, 0.7f);
  EXPECT_EQ(gem->squishState, "back");
  EXPECT_TRUE(sounds.empty()) << "no \"fall\" on landing";
  EXPECT_EQ(rt.tweens().activeCount(), 0);
}

TEST_F(DropGemTest, SplatIsASparkleBurst) {
  auto gem = place(DropGem::create(context), 460, 1000);
  gem->spawnColumn = 5;
  auto splat = gem->createSplat();
  EXPECT_FLOAT_EQ(splat->x, 460);
  EXPECT_FLOAT_EQ(splat->y, 1000);
  // The only record is the splat's own, because a gem asks for no emitter when it is made.
  ASSERT_EQ(emitters.size(), 1u);
  const auto& d = emitters[0].description;
  EXPECT_EQ(emitters[0].source, "splash_particle.json");
  EXPECT_EQ(d["textureFileName"], "graphics/sparkle.png");
  EXPECT_EQ(d["maxParticles"], 16);
  EXPECT_EQ(d["startParticleSize"], 35);
  EXPECT_EQ(d["speedVariance"], 320);
}

}  // namespace
}  // namespace hv::testing
