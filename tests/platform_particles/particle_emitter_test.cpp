/*
 * Drives particle emitters frame by frame with a fixed step and a fixed random seed, then compares
 * particle counts, positions, colours and log lines with values worked out by hand. A test usually
 * starts from one plain gravity description, changes the keys it is about, builds an emitter under
 * the fixture's root group and steps it. The expected numbers rest on one relation: the emission
 * rate is maxParticles divided by the lifespan, so changing either key in a test also moves its
 * birth times and counts. Later tests cover overrides, refused descriptions and clamped values.
 */
#include "platform/particles/particle_emitter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/display/group.h"
#include "platform/display/resources.h"
#include "platform/log.h"
#include "platform/particles/particle_description.h"

namespace hv {
namespace {

// Emitters are stepped in milliseconds, while the lifespans and durations in the JSON are in
// seconds.
constexpr double kFrameMs = 1000.0 / 60.0;

// A plain gravity emitter: 100 particles over a 2 s life, so 50 a second, nothing random.
nlohmann::json gravityJson() {
  // Start and finish values are equal and no variance key is present, so size and colour stay
  // constant over a life. A test that changes one key therefore sees the effect of that key alone.
  return {{"emitterType", 0},
          {"maxParticles", 100},
          {"particleLifespan", 2.0},
          {"duration", -1},
          {"angle", 0},
          {"speed", 100},
          {"startParticleSize", 10},
          {"finishParticleSize", 10},
          {"startColorRed", 1},
          {"startColorGreen", 1},
          {"startColorBlue", 1},
          {"startColorAlpha", 1},
          {"finishColorRed", 1},
          {"finishColorGreen", 1},
          {"finishColorBlue", 1},
          {"finishColorAlpha", 1},
          {"textureFileName", "graphics/sparkle2.png"}};
}

// Emitters made here hang under root, which shares ownership of them, so one lives on after a test
// drops its own pointer. They draw from the fixture's random generator; a test that needs two
// equal sequences has to bring its own generators.
class ParticleEmitterTest : public ::testing::Test {
 protected:
  std::shared_ptr<ParticleEmitter> make(const nlohmann::json& json, std::string name = "test_particle.json") {
    return ParticleEmitter::create(&root, ParticleDescription(json, std::move(name)), resources, random);
  }
  std::shared_ptr<ParticleEmitter> make(const ParticleDescription& description) {
    return ParticleEmitter::create(&root, description, resources, random);
  }
  // Steps whole frames; `each` sees the emitter after every frame.
  static void run(ParticleEmitter& e, int frames, const std::function<void(int)>& each = nullptr) {
    // The count starts at 1, so the callback receives the number of frames already stepped in this
    // call.
    for (int i = 1; i <= frames; ++i) {
      e.update(kFrameMs);
      if (each) each(i);
    }
  }
  // Steps until the first particle is born (one a lifespan for a single-particle emitter).
  static void runUntilBorn(ParticleEmitter& e) {
    // The cap of 1000 frames, about 16.7 s, turns an emitter that never gives birth into a failed
    // check instead of an endless loop. With one particle and a 2 s lifespan the birth is due
    // after about 120 frames.
    for (int i = 0; i < 1000 && e.particleCount() == 0; ++i) e.update(kFrameMs);
    ASSERT_EQ(e.particleCount(), 1);
  }
  // Rounds to the nearest whole frame: 100 ms is 6 frames, 500 ms is 30. Being static, like run(),
  // it can be called from the lambdas without captures in the case tables below.
  static int framesFor(double ms) { return int(std::lround(ms / kFrameMs)); }

  // Declared first and so destroyed last, it is still there while the other members are torn down.
  log::Capture quiet;  // the placeholder texture's "Missing image" line
  Group root;
  Resources resources;
  // The fixed seed makes each run repeat the same births, so the bounds on random values below
  // give the same result every time.
  Random random{42};
};

TEST_F(ParticleEmitterTest, GravityEmitterGrowsAtTheEmissionRate) {
  auto e = make(gravityJson());
  ASSERT_TRUE(e->isValid());
  EXPECT_FLOAT_EQ(e->settings()->emissionRate(), 50.f);
  EXPECT_EQ(e->particleCount(), 0);
  struct Checkpoint {
    double ms;
    int expected;
  };
  // At 50 a second a frame adds 0.83 of a particle: 6 frames give 5, 30 give 25. The last
  // checkpoint stays below the 2 s life, so no death lowers the count.
  const Checkpoint checkpoints[] = {{100, 5}, {500, 25}, {1000, 50}, {1500, 75}};
  int done = 0;
  for (const auto& c : checkpoints) {
    // Checkpoints are absolute times, so only the frames since the previous one are stepped: 30 -
    // 6 = 24 for the second.
    run(*e, framesFor(c.ms) - done);
    done = framesFor(c.ms);
    EXPECT_NEAR(e->particleCount(), c.expected, 1) << "at " << c.ms << " ms";
  }
}

TEST_F(ParticleEmitterTest, CountStaysAtMostMaxParticles) {
  auto json = gravityJson();
  json["maxParticles"] = 30;
  // 30 particles over 0.5 s make 60 births a second, one a frame; with the variance, lives range
  // from 0.1 to 0.9 s.
  json["particleLifespan"] = 0.5;
  json["particleLifespanVariance"] = 0.4;  // long-lived ones would overfill an emitter that did not count
  auto e = make(json);
  int most = 0;
  run(*e, framesFor(5000), [&](int) {
    // A fatal assertion in a callback leaves only that call; run() still steps the remaining
    // frames.
    ASSERT_LE(e->particleCount(), 30);
    most = std::max(most, e->particleCount());
  });
  // Without a lower bound, an emitter that hardly emits would pass the limit above.
  EXPECT_GE(most, 25);
}

TEST_F(ParticleEmitterTest, ParticlesDieAfterTheirLifespan) {
  auto json = gravityJson();
  json["maxParticles"] = 120;
  json["particleLifespan"] = 0.5;  // 240 a second: four a frame
  auto e = make(json);
  run(*e, 1);
  const int born = e->particleCount();
  // Accepts three as well as four, since the frame's share of births is a rounded floating-point
  // sum.
  ASSERT_GE(born, 3);
  // Stopping after one frame leaves a single generation of equal age, so all of them must die
  // together.
  e->stop();
  // 28 more frames bring the particles to about 467 ms, and the 3 after that to about 517 ms, so
  // the death has to fall in between.
  run(*e, framesFor(500) - 2);
  EXPECT_EQ(e->particleCount(), born) << "still alive shortly before 500 ms";
  run(*e, 3);
  EXPECT_EQ(e->particleCount(), 0) << "all gone just after 500 ms";
}

TEST_F(ParticleEmitterTest, StopLetsTheLiveParticlesFinish) {
  auto json = gravityJson();
  json["particleLifespanVariance"] = 0.5;
  auto e = make(json);
  run(*e, framesFor(1000));
  const int live = e->particleCount();
  ASSERT_GT(live, 40);
  e->stop();
  EXPECT_FALSE(e->isEmitting());
  int previous = live;
  // Lives last at most 2 + 0.5 = 2.5 s, so this run outlasts even a particle born just before
  // stop().
  run(*e, framesFor(2500), [&](int) {
    ASSERT_LE(e->particleCount(), previous) << "no particle is born after stop()";
    previous = e->particleCount();
  });
  EXPECT_EQ(e->particleCount(), 0);
  e->start();
  EXPECT_TRUE(e->isEmitting());
  run(*e, framesFor(500));
  // Half a second at 50 a second, counted from an empty emitter. The shortest life is 1.5 s, so
  // none has died yet.
  EXPECT_NEAR(e->particleCount(), 25, 1);
}

TEST_F(ParticleEmitterTest, LiveParticlesKeepMovingAfterStop) {
  auto e = make(gravityJson());
  run(*e, 10);
  e->stop();
  // The 20 frames of this test last a third of a second against a life of 2 s, so the front
  // particle is the same one in both readings.
  const float before = e->particles().front().x;
  run(*e, 10);
  ASSERT_FALSE(e->particles().empty());
  EXPECT_GT(e->particles().front().x, before);
}

TEST_F(ParticleEmitterTest, DurationEndsEmissionAndAutoRemoveTakesTheEmitterAway) {
  struct Case {
    bool autoRemove;
    bool removed;
  };
  for (const Case c : {Case{false, false}, Case{true, true}}) {
    auto json = gravityJson();
    json["duration"] = 0.5;
    // With 100 particles over 1 s the rate is 100 a second, so the 0.5 s duration allows about 50
    // births.
    json["particleLifespan"] = 1.0;
    std::weak_ptr<ParticleEmitter> weak;
    {
      // This pointer ends with the block, so the lock() below succeeds only because root holds the
      // emitter too.
      auto e = make(json);
      e->autoRemove = c.autoRemove;
      weak = e;
    }
    // Holding a pointer during the run keeps the emitter alive when it is taken out of root, so
    // its count and parent can still be read.
    auto e = weak.lock();
    run(*e, framesFor(400));
    EXPECT_TRUE(e->isEmitting());
    run(*e, framesFor(200));
    EXPECT_FALSE(e->isEmitting()) << "the 0.5 s duration is over";
    const int count = e->particleCount();
    EXPECT_NEAR(count, 50, 1);
    // Brings the total to 1.7 s, past the last death at about 0.5 + 1.0 = 1.5 s.
    run(*e, framesFor(1100));
    EXPECT_EQ(e->particleCount(), 0);
    EXPECT_EQ(e->parent() == nullptr, c.removed) << "autoRemove " << c.autoRemove;
    // With the test's pointer gone, root is the remaining owner: the weak pointer expires exactly
    // when root has let go.
    e.reset();
    EXPECT_EQ(weak.expired(), c.removed) << "a removed emitter nobody holds is freed";
  }
}

TEST_F(ParticleEmitterTest, StoppedEmitterIsNotRemovedByAutoRemove) {
  auto e = make(gravityJson());
  e->autoRemove = true;
  run(*e, 10);
  // The description has duration -1, so stop() is what ends the emission here, and 2.5 s is enough
  // for the 2 s lives to run out.
  e->stop();
  run(*e, framesFor(2500));
  EXPECT_EQ(e->particleCount(), 0);
  EXPECT_EQ(e->parent(), &root)
      << "only a duration that ran out removes it; stop() may be followed by start()";
}

TEST_F(ParticleEmitterTest, RadialModeKeepsParticlesWithinTheMaxRadius) {
  nlohmann::json json = gravityJson();
  json["emitterType"] = 1;
  json["maxParticles"] = 200;
  json["particleLifespan"] = 1.5;
  json["particleLifespanVariance"] = 0.5;
  json["angleVariance"] = 180;
  json["maxRadius"] = 100;
  json["maxRadiusVariance"] = 20;
  json["minRadius"] = 10;
  json["minRadiusVariance"] = 5;
  json["rotatePerSecond"] = 90;
  json["rotatePerSecondVariance"] = 30;
  json["speed"] = 500;  // ignored in radial mode
  auto e = make(json);
  ASSERT_EQ(e->settings()->mode, EmitterSettings::Mode::Radial);
  float farthest = 0, nearest = 1e9f;
  run(*e, framesFor(3000), [&](int) {
    for (const auto& p : e->particles()) {
      // Particle coordinates are relative to the emitter's origin, so this is the current radius.
      // Its upper bound is maxRadius plus variance, 100 + 20 = 120, with a little room for
      // rounding.
      const float r = std::hypot(p.x, p.y);
      ASSERT_LE(r, 120.f + 1e-3f);
      farthest = std::max(farthest, r);
      nearest = std::min(nearest, r);
    }
  });
  EXPECT_GT(farthest, 100.f) << "particles are born out at the rim";
  // Radii end between 5 and 15, and 3 s is longer than the longest life of 2 s, so some particles
  // are seen near their end.
  EXPECT_LT(nearest, 30.f) << "and shrink towards the min radius";
}

TEST_F(ParticleEmitterTest, RadialParticlesTurnAroundTheOrigin) {
  auto json = gravityJson();
  json["emitterType"] = 1;
  json["maxRadius"] = 50;
  // Equal radii switch off the shrinking, which leaves the rotation as the only motion.
  json["minRadius"] = 50;
  json["rotatePerSecond"] = 90;
  json["angle"] = 0;
  json["maxParticles"] = 1;
  json["particleLifespan"] = 2.0;
  auto e = make(json);
  runUntilBorn(*e);
  const Particle first = e->particles().front();
  // One frame would already turn the particle 1.5 degrees, about 1.3 units at this radius, so the
  // narrow tolerance also checks that a newborn has not moved yet.
  EXPECT_NEAR(first.x, 50, 0.01);
  EXPECT_NEAR(first.y, 0, 0.01);
  run(*e, framesFor(1000));
  const Particle later = e->particles().front();
  // A quarter turn a second, clockwise on screen (y down): from (50, 0) to (0, 50).
  EXPECT_NEAR(later.x, 0, 0.5);
  // The tolerance is smaller than one frame's movement, so 60 frames must give exactly 60 steps of
  // 1.5 degrees.
  EXPECT_NEAR(later.y, 50, 0.5);
}

TEST_F(ParticleEmitterTest, GravityAndSpeedMoveParticles) {
  struct Case {
    const char* what;
    float angle, speed, gravityX, gravityY;
    float dirX, dirY;  // expected sign of the motion
  };
  const Case cases[] = {
      {"angle 0 goes right", 0, 100, 0, 0, 1, 0},     {"angle 90 goes down", 90, 100, 0, 0, 0, 1},
      {"angle 180 goes left", 180, 100, 0, 0, -1, 0}, {"gravity y pulls down", 0, 0, 0, 300, 0, 1},
      {"gravity x pulls right", 0, 0, 300, 0, 1, 0},
  };
  for (const auto& c : cases) {
    auto json = gravityJson();
    json["angle"] = c.angle;
    json["speed"] = c.speed;
    json["gravityx"] = c.gravityX;
    json["gravityy"] = c.gravityY;
    auto e = make(json);
    // The first birth falls in the second frame, as 2 x 0.83 passes 1, so three frames are enough
    // to have one.
    run(*e, 3);
    ASSERT_FALSE(e->particles().empty()) << c.what;
    run(*e, 30);
    const Particle& oldest = e->particles().front();
    if (c.dirX != 0) {
      // Multiplying by the expected sign lets one comparison serve both directions: going left,
      // about -52 x -1 = 52 is above 5.
      EXPECT_GT(oldest.x * c.dirX, 5.f) << c.what;
    } else {
      // Not compared with exactly 0, because the cosine of 90 degrees and the sine of 180 are not
      // exactly 0 in floating point.
      EXPECT_NEAR(oldest.x, 0, 1e-3) << c.what;
    }
    if (c.dirY != 0) {
      EXPECT_GT(oldest.y * c.dirY, 5.f) << c.what;
    } else {
      EXPECT_NEAR(oldest.y, 0, 1e-3) << c.what;
    }
  }
}

TEST_F(ParticleEmitterTest, RadialAccelerationPushesAwayFromTheOrigin) {
  auto json = gravityJson();
  // With no speed, particles of the first emitter rest where they were born, so any difference
  // comes from the acceleration. The position variance puts them off the origin, where there is an
  // outward direction to push in.
  json["speed"] = 0;
  json["sourcePositionVariancex"] = 50;
  json["sourcePositionVariancey"] = 50;
  auto pushedJson = json;
  pushedJson["radialAcceleration"] = 400;
  // Equal seeds: both emitters place their particles at the same spots.
  Random same(42), other(42);
  auto still = ParticleEmitter::create(&root, ParticleDescription(json, "still"), resources, same);
  auto pushed = ParticleEmitter::create(&root, ParticleDescription(pushedJson, "pushed"), resources, other);
  run(*still, 21);
  run(*pushed, 21);
  ASSERT_FALSE(still->particles().empty());
  const auto& a = still->particles().front();
  const auto& b = pushed->particles().front();
  EXPECT_GT(std::hypot(b.x, b.y), std::hypot(a.x, a.y) + 1.f);
  // Equal angles rule out a sideways push, which the distance check alone would let through.
  EXPECT_NEAR(std::atan2(b.y, b.x), std::atan2(a.y, a.x), 1e-3) << "outwards along the same ray";
}

TEST_F(ParticleEmitterTest, ColourSizeAndRotationGoFromStartToFinish) {
  auto json = gravityJson();
  json["maxParticles"] = 1;
  json["particleLifespan"] = 1.0;
  json["startColorRed"] = 1;
  json["startColorGreen"] = 0;
  json["startColorBlue"] = 0;
  json["startColorAlpha"] = 1;
  json["finishColorRed"] = 0;
  json["finishColorGreen"] = 0;
  json["finishColorBlue"] = 1;
  json["finishColorAlpha"] = 0;
  json["startParticleSize"] = 10;
  json["finishParticleSize"] = 30;
  json["rotationStart"] = 0;
  json["rotationEnd"] = 90;
  auto e = make(json);
  runUntilBorn(*e);
  const Particle born = e->particles().front();
  EXPECT_NEAR(born.color.r, 1, 1e-4);
  EXPECT_NEAR(born.color.b, 0, 1e-4);
  EXPECT_NEAR(born.size, 10, 1e-4);
  // 30 of the 60 frames of a 1 s life, so each value should be halfway: size (10 + 30) / 2 = 20,
  // rotation 45.
  run(*e, framesFor(500));
  const Particle half = e->particles().front();
  EXPECT_NEAR(half.color.r, 0.5, 0.02);
  EXPECT_NEAR(half.color.g, 0, 1e-4);
  EXPECT_NEAR(half.color.b, 0.5, 0.02);
  EXPECT_NEAR(half.color.a, 0.5, 0.02);
  // A frame changes the size by 0.33 and the rotation by 1.5 degrees, so these tolerances do not
  // forgive a step too many or too few.
  EXPECT_NEAR(half.size, 20, 0.3);
  EXPECT_NEAR(half.rotation, 45, 1);
}

TEST_F(ParticleEmitterTest, FinishSizeMinusOneKeepsTheStartSize) {
  auto json = gravityJson();
  json["startParticleSize"] = 12;
  json["finishParticleSize"] = -1;
  auto e = make(json);
  run(*e, framesFor(1000));
  // The particles are up to a second old here, so a size that drifted from 12 towards -1 would
  // show.
  for (const auto& p : e->particles()) EXPECT_FLOAT_EQ(p.size, 12);
}

TEST_F(ParticleEmitterTest, VariancesSpreadValuesAndColoursStayInRange) {
  auto json = gravityJson();
  json["startColorRed"] = 0.8;
  json["startColorVarianceRed"] = 0.5;  // would reach 1.3 unclamped
  json["startParticleSize"] = 20;
  json["startParticleSizeVariance"] = 10;
  // Keeps each particle at its start size. Otherwise all sizes would approach the common finish
  // size of 10 and narrow the spread measured below.
  json["finishParticleSize"] = -1;
  // The shortest life is 1 s, so about 50 particles remain to sample.
  json["particleLifespanVariance"] = 1.0;
  auto e = make(json);
  run(*e, framesFor(1000));
  float minRed = 1, maxRed = 0, minSize = 1e9f, maxSize = 0;
  for (const auto& p : e->particles()) {
    ASSERT_GE(p.color.r, 0.f);
    ASSERT_LE(p.color.r, 1.f);
    ASSERT_GE(p.size, 10.f);
    ASSERT_LE(p.size, 30.f);
    minRed = std::min(minRed, p.color.r);
    maxRed = std::max(maxRed, p.color.r);
    minSize = std::min(minSize, p.size);
    maxSize = std::max(maxSize, p.size);
  }
  EXPECT_LT(minRed, 0.6f);
  EXPECT_FLOAT_EQ(maxRed, 1.f) << "clamped at full red";
  EXPECT_GT(maxSize - minSize, 10.f);
}

// Each emitter has its own generator, because a shared one would hand the second emitter later
// numbers. Positions are compared exactly: equal seeds and equal steps must give identical floats,
// even though the two runs happen one after the other.
TEST_F(ParticleEmitterTest, TheSameSeedGivesTheSameParticles) {
  auto json = gravityJson();
  json["angleVariance"] = 180;
  json["speedVariance"] = 50;
  Random a(7), b(7);
  auto first = ParticleEmitter::create(&root, ParticleDescription(json, "a"), resources, a);
  auto second = ParticleEmitter::create(&root, ParticleDescription(json, "b"), resources, b);
  run(*first, 60);
  run(*second, 60);
  ASSERT_EQ(first->particleCount(), second->particleCount());
  for (int i = 0; i < first->particleCount(); ++i) {
    EXPECT_EQ(first->particles()[std::size_t(i)].x, second->particles()[std::size_t(i)].x);
    EXPECT_EQ(first->particles()[std::size_t(i)].y, second->particles()[std::size_t(i)].y);
  }
}

TEST_F(ParticleEmitterTest, BlendFunctionsMapToBlendModes) {
  struct Case {
    // Held as JSON so that a row can use null to mean that the key is left out; that row checks
    // the default mode.
    nlohmann::json source, destination;
    BlendMode mode;
  };
  const Case cases[] = {
      {770, 1, BlendMode::Add},      {1, 1, BlendMode::Add},
      {770, 771, BlendMode::Normal}, {1, 771, BlendMode::Normal},
      {774, 0, BlendMode::Multiply}, {0, 768, BlendMode::Multiply},
      {1, 769, BlendMode::Screen},   {nullptr, nullptr, BlendMode::Normal},
  };
  for (const auto& c : cases) {
    auto json = gravityJson();
    if (!c.source.is_null()) json["blendFuncSource"] = c.source;
    if (!c.destination.is_null()) json["blendFuncDestination"] = c.destination;
    auto e = make(json);
    EXPECT_EQ(e->blendMode, c.mode) << c.source << "," << c.destination;
  }
}

TEST_F(ParticleEmitterTest, AnOverrideChangesBehaviour) {
  struct Case {
    const char* key;
    nlohmann::json value;
    std::function<void(ParticleEmitter&)> check;
  };
  const Case cases[] = {
      {"maxParticles", 10,
       [](ParticleEmitter& e) {
         // 10 particles over 2 s are 5 a second, so the emitter is full after 2 s, and at 3 s
         // births and deaths balance.
         run(e, framesFor(3000));
         EXPECT_EQ(e.particleCount(), 10);
       }},
      {"startParticleSize", 35,
       [](ParticleEmitter& e) {
         // Two frames at 0.83 births each give exactly one particle, still at its start size
         // before it moves towards the finish size of 10.
         run(e, 2);
         ASSERT_EQ(e.particleCount(), 1);
         EXPECT_FLOAT_EQ(e.particles().front().size, 35) << "just born";
       }},
      {"sourcePositionVariancex", 40,
       [](ParticleEmitter& e) {
         run(e, 2);
         ASSERT_EQ(e.particleCount(), 1);
         const Particle& born = e.particles().front();
         EXPECT_NE(born.x, 0.f) << "born away from the origin";
         EXPECT_LE(std::abs(born.x), 40.f);
         EXPECT_EQ(born.y, 0.f) << "x variance leaves y alone";
       }},
      {"emitterType", 1,
       [](ParticleEmitter& e) { EXPECT_EQ(e.settings()->mode, EmitterSettings::Mode::Radial); }},
      {"textureFileName", "graphics/mud_particle.png",
       [](ParticleEmitter& e) { EXPECT_EQ(e.texture().name, "graphics/mud_particle.png"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    ParticleDescription description(gravityJson(), "splash_particle.json");
    description.override(c.key, c.value);
    auto e = make(description);
    ASSERT_TRUE(e->isValid());
    c.check(*e);
  }
}

TEST_F(ParticleEmitterTest, OverridesChainAndLeaveTheOriginalAlone) {
  const ParticleDescription original(gravityJson(), "splash_particle.json");
  ParticleDescription copy = original;
  // Both changes must land in copy itself, so override() has to return the object it was called on
  // and not a changed duplicate.
  copy.override("maxParticles", 16).override("speedVariance", 320);
  EXPECT_EQ(copy.json()["maxParticles"], 16);
  EXPECT_EQ(copy.json()["speedVariance"], 320);
  EXPECT_EQ(original.json()["maxParticles"], 100);
}

TEST_F(ParticleEmitterTest, MalformedDescriptionLogsTheKeyAndEmitsNothing) {
  struct Case {
    const char* what;
    // Takes the whole document by reference, so a case can replace the root value as well as a
    // single key.
    std::function<void(nlohmann::json&)> spoil;
    const char* logged;  // a fragment of the log line
  };
  const Case cases[] = {
      {"not an object",
       [](nlohmann::json& j) {
         j = nlohmann::json::array({1, 2});
       },
       "is not a JSON object"},
      {"nothing", [](nlohmann::json& j) { j = nullptr; }, "is not a JSON object"},
      {"text for a number", [](nlohmann::json& j) { j["maxParticles"] = "lots"; },
       "\"maxParticles\" is not a number"},
      {"missing maxParticles", [](nlohmann::json& j) { j.erase("maxParticles"); },
       "\"maxParticles\" is missing"},
      {"negative maxParticles", [](nlohmann::json& j) { j["maxParticles"] = -3; },
       "\"maxParticles\" is negative"},
      {"zero lifespan", [](nlohmann::json& j) { j["particleLifespan"] = 0; },
       "\"particleLifespan\" must be above 0"},
      {"unknown mode", [](nlohmann::json& j) { j["emitterType"] = 7; }, "\"emitterType\" is neither"},
      {"texture not a text", [](nlohmann::json& j) { j["textureFileName"] = 5; },
       "\"textureFileName\" is not a text"},
      {"colour as object", [](nlohmann::json& j) { j["startColorRed"] = nlohmann::json::object(); },
       "\"startColorRed\" is not a number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto json = gravityJson();
    c.spoil(json);
    log::Capture capture;
    // A broken description still yields an emitter object, just an invalid one, so it can be
    // updated and started like any other.
    auto e = make(json, "broken_particle.json");
    EXPECT_FALSE(e->isValid());
    EXPECT_FALSE(e->isEmitting());
    // One line means the fault is reported once and no "Missing image" line follows it. The check
    // is fatal because the messages below read the first line.
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_TRUE(capture.contains("broken_particle.json")) << capture.lines()[0];
    EXPECT_TRUE(capture.contains(c.logged)) << capture.lines()[0];
    run(*e, framesFor(1000));
    EXPECT_EQ(e->particleCount(), 0);
    e->start();
    // A working gravity emitter would have about eight particles after these 10 frames.
    run(*e, 10);
    EXPECT_EQ(e->particleCount(), 0) << "start() does not wake a faulty emitter";
  }
}

// Numbers of the right type but outside their range are pulled to the nearest limit and the
// emitter still works, unlike the faults in the previous test. A negative maxParticles belongs
// there, while one that is too large is clamped here.
TEST_F(ParticleEmitterTest, OutOfRangeKeysAreLoggedAndClamped) {
  struct Case {
    const char* key;
    nlohmann::json value;
    const char* logged;  // a fragment of the log line
    std::function<void(const EmitterSettings&)> check;
  };
  const Case cases[] = {
      {"maxParticles", 5e7, "\"maxParticles\" is 50000000, out of 0 to 1000; 1000 is used",
       [](const EmitterSettings& s) { EXPECT_EQ(s.maxParticles, 1000); }},
      {"maxParticles", 1e12, "\"maxParticles\" is 1000000000000",
       [](const EmitterSettings& s) { EXPECT_EQ(s.maxParticles, 1000); }},
      {"particleLifespan", 1e-6, "\"particleLifespan\" is 1e-06, out of 0.01 to 3600",
       [](const EmitterSettings& s) { EXPECT_FLOAT_EQ(s.lifespan, 0.01f); }},
      {"speed", 1e300, "\"speed\" is 1e+300",
       [](const EmitterSettings& s) { EXPECT_FLOAT_EQ(s.speed, 1e5f); }},
      {"startColorRed", 3, "\"startColorRed\" is 3, out of 0 to 1",
       [](const EmitterSettings& s) { EXPECT_FLOAT_EQ(s.startColor.r, 1); }},
      {"blendFuncSource", 1e30, "\"blendFuncSource\" is 1e+30",
       [](const EmitterSettings& s) { EXPECT_EQ(s.blend, BlendMode::Normal); }},
      {"duration", -50, "\"duration\" is -50, out of -1 to 3600",
       [](const EmitterSettings& s) { EXPECT_FLOAT_EQ(s.duration, -1); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.value.dump());
    auto json = gravityJson();
    json[c.key] = c.value;
    log::Capture capture;
    auto e = make(json, "wild_particle.json");
    ASSERT_TRUE(e->isValid()) << "a clamped description still emits";
    // Other lines are left out of the count, since a valid description also looks up its texture
    // and may log "Missing image".
    const auto particleLines =
        std::count_if(capture.lines().begin(), capture.lines().end(),
                      [](const std::string& l) { return l.starts_with("Particles:"); });
    EXPECT_EQ(particleLines, 1) << testing::PrintToString(capture.lines());
    EXPECT_TRUE(capture.contains("wild_particle.json")) << testing::PrintToString(capture.lines());
    EXPECT_TRUE(capture.contains(c.logged)) << testing::PrintToString(capture.lines());
    c.check(*e->settings());
    // Two seconds of frames stay within the clamped count, however wild the description.
    run(*e, framesFor(2000));
    // 1000 is the top of the clamped range, so it bounds every row, including those that keep the
    // 100 of the base description.
    EXPECT_LE(e->particleCount(), 1000);
  }
}

TEST_F(ParticleEmitterTest, EmitterTakesNoTouches) {
  auto e = make(gravityJson());
  // Even the emitter's own origin, where its particles are born, counts as a miss.
  EXPECT_FALSE(e->hitsOwnBox({0, 0}));
  EXPECT_EQ(e->type(), DisplayObject::Type::Emitter);
}

}  // namespace
}  // namespace hv
