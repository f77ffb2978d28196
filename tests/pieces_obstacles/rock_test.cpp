// Rocks: health by level, one unforced hit per chain, forced hits, frames that change after the
// hit's delay, and the "rock" sound of a surviving hit.
#include "pieces/rock.h"
#include "piece_fixture.h"

namespace hv::testing {
namespace {

// A rock is hit through attack, which lowers health and answers at once, while the new frame, the
// sound and the burst wait for the delay. An unforced hit counts once until reset is called, which
// stands for the end of a chain; a forced hit skips that limit but not the one at zero health. The
// tests advance the clock to just before and just after a delay to tell the two effects apart.
class RockTest : public PieceFixture {
 protected:
  std::string shownFrame(const Rock& rock) { return rock.rock->currentImage().name; }
};

// Health is four minus level, and level plus the hits taken gives the number of the frame shown.
struct LevelCase {
  int level;
  int health;
};

class RockLevelTest : public RockTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(RockLevelTest, TakesFourMinusLevelHitsOneChainAtATime) {
  const auto [level, health] = GetParam();
  auto rock = place(Rock::create(context, level));
  EXPECT_EQ(rock->health, health);
  EXPECT_EQ(shownFrame(*rock), "rock" + std::to_string(level));

  // Runs only the hits the rock survives. Level 1 goes from health 3 to 2 to 1 and shows rock2,
  // then rock3; level 3 skips the loop.
  for (int hit = 1; hit < health; ++hit) {
    SCOPED_TRACE(hit);
    EXPECT_FALSE(rock->attack(0));
    EXPECT_FALSE(rock->attack(0)) << "a second unforced hit of the same chain";
    EXPECT_EQ(rock->health, health - hit);
    rt.advanceFrames(2);
    EXPECT_EQ(shownFrame(*rock), "rock" + std::to_string(level + hit));
    // Without this the next pass's unforced hit would be refused as part of the same chain.
    rock->reset();
  }
  EXPECT_TRUE(rock->attack(0));
  EXPECT_EQ(rock->health, 0);
  // Only surviving hits sound, so level 1 gives two sounds and level 3 none.
  EXPECT_EQ(sounds.size(), std::size_t(health - 1)) << "the breaking hit's sound is the scene's";
  for (const auto& s : sounds) {
    EXPECT_EQ(s.id, "rock");
    EXPECT_FLOAT_EQ(s.volume, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, RockLevelTest,
                         ::testing::Values(LevelCase{1, 3}, LevelCase{2, 2}, LevelCase{3, 1}),
                         [](const auto& info) { return "level" + std::to_string(info.param.level); });

TEST_F(RockTest, ThreeSidesOfOneChainCostOneHit) {
  auto rock = place(Rock::create(context, 1));
  EXPECT_FALSE(rock->attack(0));
  EXPECT_FALSE(rock->attack(100));
  EXPECT_FALSE(rock->attack(200));
  // Waits past the 200 ms of the last call, so a refused hit that had still scheduled its effects
  // would show as an extra sound or frame.
  rt.advance(300);
  EXPECT_EQ(rock->health, 2);
  EXPECT_EQ(shownFrame(*rock), "rock2");
  EXPECT_EQ(soundIds(), std::vector<std::string>{"rock"});
}

TEST_F(RockTest, AForcedHitDamagesARockAlreadyHitThisChain) {
  auto rock = place(Rock::create(context, 1));
  EXPECT_FALSE(rock->attack(0));
  EXPECT_FALSE(rock->attack(300, true));
  // Both hits count although no reset came between them: 3 minus 2 leaves 1.
  EXPECT_EQ(rock->health, 1);
  rt.advance(400);
  EXPECT_EQ(shownFrame(*rock), "rock3");
  // The parentheses keep the macro from splitting its arguments at the comma inside the braces.
  EXPECT_EQ(soundIds(), (std::vector<std::string>{"rock", "rock"}));
  EXPECT_TRUE(rock->attack(0, true)) << "a further forced hit breaks it in the same chain";
}

TEST_F(RockTest, HealthDropsAtOnceAndTheFrameAfterTheDelay) {
  auto rock = place(Rock::create(context, 2));
  EXPECT_FALSE(rock->attack(500));
  EXPECT_EQ(rock->health, 1);
  rt.advance(450);
  EXPECT_EQ(shownFrame(*rock), "rock2");
  EXPECT_TRUE(sounds.empty());
  // Counted while the hit is still waiting, at 450 of 500 ms, so the one new child can only come
  // from the delayed effect.
  const int before = layer->numChildren();
  rt.advance(100);
  EXPECT_EQ(shownFrame(*rock), "rock3");
  EXPECT_EQ(soundIds(), std::vector<std::string>{"rock"});
  EXPECT_EQ(layer->numChildren(), before + 1) << "the burst goes into the piece's layer";
}

TEST_F(RockTest, ABrokenRockIsNotBrokenAgain) {
  auto rock = place(Rock::create(context, 3));
  EXPECT_TRUE(rock->attack(0));
  // Attack answers true only for the hit that brings health to zero; after that neither force nor
  // a reset brings the answer back.
  EXPECT_FALSE(rock->attack(0, true));
  rock->reset();
  EXPECT_FALSE(rock->attack(0));
  EXPECT_EQ(rock->health, 0);
}

TEST_F(RockTest, SplatIsARockBurstAtThePiece) {
  auto rock = place(Rock::create(context, 1), 184, 460);
  auto splat = rock->createSplat();
  EXPECT_FLOAT_EQ(splat->x, 184);
  EXPECT_FLOAT_EQ(splat->y, 460);
  ASSERT_EQ(emitters.size(), 1u);
  EXPECT_EQ(emitters[0].parent, splat.get());
  EXPECT_EQ(emitters[0].source, "splash_particle.json");
  const auto& d = emitters[0].description;
  EXPECT_EQ(d["textureFileName"], "graphics/rock_particle.png");
  EXPECT_EQ(d["sourcePositionVariancex"], 40);
  EXPECT_EQ(d["sourcePositionVariancey"], 40);
  // The value comes from the fixture's description; gems and webs replace it with 16.
  EXPECT_EQ(d["maxParticles"], 40) << "keys not named stay as the description has them";
  EXPECT_FLOAT_EQ(emitters[0].emitter.lock()->rotation, 180);
}

TEST_F(RockTest, ShapeCallsLeaveARockAlone) {
  auto rock = place(Rock::create(context, 1));
  rock->isSelected(true);
  rock->squish();
  rock->stretch(0);
  rock->simpleSquish(3);
  rt.advance(200);
  EXPECT_FLOAT_EQ(rock->sprite->xScale, 0.5f);
  EXPECT_FLOAT_EQ(rock->sprite->yScale, 0.5f);
  // Zero here also shows that a rock has no steady tween of its own.
  EXPECT_EQ(rt.tweens().activeCount(), 0);
}

}  // namespace
}  // namespace hv::testing
