/*
 * Checks how particle emitters are stepped by a running frame loop and how they are built from
 * descriptions. The first group of tests drives a headless runtime: a ParticleSystem listens to
 * its frames, and particle counts and positions show which emitters were stepped and for how long.
 * The second group has no system; it loads or makes a description, creates an emitter from it and,
 * where emission matters, calls update by hand. In the first group each ParticleSystem is a local
 * of its test, so it goes before the fixture's runtime that it listens to.
 */
#include "platform/particles/particle_system.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/headless_runtime.h"
#include "platform/log.h"
#include "platform/particles/particle_description.h"
#include "support/temp_dir.h"

namespace hv {
namespace {

namespace fs = std::filesystem;
const fs::path kFixtures = fs::path(HARVORA_TEST_DIR) / "fixtures";

// 60 particles living 1 second each give a steady 60 a second, so the tests below can turn
// milliseconds into expected counts: 500 ms is about 30.
ParticleDescription steady() {
  return ParticleDescription({{"maxParticles", 60}, {"particleLifespan", 1.0}, {"speed", 10}}, "steady");
}

// A file that starts like a PNG of 32 x 32 pixels, enough for the resources to know its size.
void writePngHeader(const fs::path& file) {
  const unsigned char header[24] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13,
                                    'I',  'H', 'D', 'R', 0,    0,    0,    32,   0, 0, 0, 32};
  // Binary mode keeps the newline bytes from being translated on some platforms, which would shift
  // the size fields. The temporary stream closes at the end of the statement, so the file is
  // complete on return.
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(header), sizeof header);
}

class ParticleSystemTest : public ::testing::Test {
 protected:
  // Declared before the runtime, so it is built first and destroyed last, and also captures what
  // the runtime logs while starting and ending.
  log::Capture quiet;
  HeadlessRuntime runtime;
};

TEST_F(ParticleSystemTest, StepsEveryEmitterOnTheStageOnceAFrame) {
  ParticleSystem particles(runtime);
  auto a = particles.emitter(&runtime.stage(), steady());
  auto b = particles.emitter(&runtime.stage(), steady());
  EXPECT_EQ(particles.emitterCount(), 2);
  runtime.advance(500);  // 60 a second
  EXPECT_NEAR(a->particleCount(), 30, 1);
  // Exact, unlike the check above: both emitters must have had the same steps.
  EXPECT_EQ(a->particleCount(), b->particleCount());
}

TEST_F(ParticleSystemTest, AnEmitterNotOnTheStageStandsStill) {
  ParticleSystem particles(runtime);
  auto detached = particles.emitter(nullptr, steady());
  // A parent alone is not enough: this group is itself not on the stage.
  Group elsewhere;
  auto offStage = particles.emitter(&elsewhere, steady());
  auto shown = particles.emitter(&runtime.stage(), steady());
  runtime.advance(500);
  EXPECT_EQ(detached->particleCount(), 0);
  EXPECT_EQ(offStage->particleCount(), 0);
  EXPECT_GT(shown->particleCount(), 0);

  // Taken off the stage, it stops where it was; put back, it goes on.
  shown->removeSelf();
  const float x = shown->particles().front().x;
  runtime.advance(200);
  EXPECT_EQ(shown->particles().front().x, x);
  runtime.stage().insert(shown);
  // The emitter has now run for 600 ms in all, less than the 1 second lifespan, so no particle has
  // expired and changed which one is in front.
  runtime.advance(100);
  EXPECT_NE(shown->particles().front().x, x);
}

TEST_F(ParticleSystemTest, RemovedAndFreedEmittersDropOut) {
  ParticleSystem particles(runtime);
  // The returned pointer is dropped at once, which leaves the stage as the emitter's owner.
  std::weak_ptr<ParticleEmitter> weak = particles.emitter(&runtime.stage(), steady());
  auto kept = particles.emitter(&runtime.stage(), steady());
  runtime.advance(100);
  // The temporary from lock() keeps the emitter alive during the call and frees it at the end of
  // the statement.
  weak.lock()->removeSelf();
  EXPECT_TRUE(weak.expired()) << "the system holds its emitters weakly";
  runtime.advance(100);
  EXPECT_EQ(particles.emitterCount(), 1);
}

TEST_F(ParticleSystemTest, AutoRemoveTakesAFinishedBurstOffTheStage) {
  ParticleSystem particles(runtime);
  auto description = steady();
  // Emission ends at 0.2 s and the last particles die near 0.7 s, so 300 ms finds some alive and
  // 900 ms finds none.
  description.override("duration", 0.2).override("particleLifespan", 0.5);
  std::weak_ptr<ParticleEmitter> weak;
  {
    auto burst = particles.emitter(&runtime.stage(), description);
    burst->autoRemove = true;
    weak = burst;
  }
  runtime.advance(300);
  ASSERT_FALSE(weak.expired());
  EXPECT_GT(weak.lock()->particleCount(), 0);
  runtime.advance(600);
  EXPECT_TRUE(weak.expired());
  for (const auto& child : runtime.stage().children()) EXPECT_NE(child->type(), DisplayObject::Type::Emitter);
  EXPECT_EQ(particles.emitterCount(), 0);
}

TEST_F(ParticleSystemTest, SuspendedRuntimeHoldsTheParticles) {
  ParticleSystem particles(runtime);
  auto e = particles.emitter(&runtime.stage(), steady());
  runtime.advance(200);
  const int count = e->particleCount();
  runtime.sendSystemEvent(SystemEvent::Suspend);
  // Half a second of frames: at 60 a second, about 30 more particles if the pause were counted.
  runtime.advanceFrames(30);
  EXPECT_EQ(e->particleCount(), count);
  runtime.sendSystemEvent(SystemEvent::Resume);
  runtime.advanceFrames(1);
  EXPECT_NEAR(e->particleCount(), count + 1, 1)
      << "one frame's worth after resume, not a burst for the pause";
}

TEST_F(ParticleSystemTest, OneFrameListenerRemovedWithTheSystem) {
  // Compared as a difference, so listeners the runtime may already have don't matter.
  const int before = runtime.frameListenerCount();
  {
    ParticleSystem particles(runtime);
    EXPECT_EQ(runtime.frameListenerCount(), before + 1);
  }
  EXPECT_EQ(runtime.frameListenerCount(), before);
  runtime.advance(100);  // nothing left to call
}

TEST(ParticleDescriptionTest, LoadsFromTheResourcesWithTextureAndBlend) {
  log::Capture quiet;
  test::TempDir dir{"particles"};
  const fs::path texture = dir.path() / "sparkle2.png";
  writePngHeader(texture);
  Resources resources;
  resources.addFile("sparkle_burst.json", kFixtures / "sparkle_burst.json");
  resources.addFile("graphics/sparkle2.png", texture);
  Random random(3);
  Group root;
  const auto description = ParticleDescription::load(resources, "sparkle_burst.json");
  EXPECT_EQ(description.name(), "sparkle_burst.json");
  auto e = ParticleEmitter::create(&root, description, resources, random);
  ASSERT_TRUE(e->isValid());
  EXPECT_TRUE(quiet.lines().empty());
  EXPECT_EQ(e->texture().kind, ImageSource::Kind::File);
  EXPECT_EQ(e->texture().width, 32);
  EXPECT_EQ(e->blendMode, BlendMode::Add);
  EXPECT_EQ(e->settings()->maxParticles, 40);
  EXPECT_FLOAT_EQ(e->settings()->emissionRate(), 50.f);
}

TEST(ParticleDescriptionTest, MissingOrBrokenFilesAreLoggedAndEmitNothing) {
  struct Case {
    const char* logical;
    bool registered;
    const char* logged;
  };
  const Case cases[] = {
      {"nowhere_particle.json", false, "no description \"nowhere_particle.json\""},
      {"broken.json", true, "is not valid JSON"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.logical);
    log::Capture capture;
    Resources resources;
    if (c.registered) resources.addFile(c.logical, kFixtures / c.logical);
    auto description = ParticleDescription::load(resources, c.logical);
    description.override("maxParticles", 16);
    EXPECT_TRUE(description.json().is_null()) << "an override does not make a missing description whole";
    Random random(1);
    Group root;
    auto e = ParticleEmitter::create(&root, description, resources, random);
    // One second in 60 steps, time enough for a working emitter to show particles.
    for (int i = 0; i < 60; ++i) e->update(1000.0 / 60);
    EXPECT_EQ(e->particleCount(), 0);
    EXPECT_TRUE(capture.contains(c.logged));
    EXPECT_TRUE(capture.contains(c.logical));
  }
}

TEST(ParticleDescriptionTest, WithoutATextureNameTheEmitterDrawsDotsQuietly) {
  log::Capture capture;
  Resources resources;
  Random random(1);
  auto e = ParticleEmitter::create(nullptr, steady(), resources, random);
  EXPECT_TRUE(e->isValid());
  EXPECT_TRUE(e->texture().isPlaceholder());
  EXPECT_TRUE(e->texture().name.empty());
  EXPECT_TRUE(capture.lines().empty());
}

// The game's own descriptions (assets/particles) all build emitters that emit.
TEST(ParticleDescriptionTest, EveryDescriptionOfTheGameBuilds) {
  const fs::path dir = fs::path(HARVORA_SOURCE_DIR) / "assets" / "particles";
  if (!fs::exists(dir)) GTEST_SKIP() << "no " << dir;
  int seen = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() != ".json") continue;
    ++seen;
    const std::string logical = entry.path().filename().string();
    SCOPED_TRACE(logical);
    log::Capture capture;
    Resources resources;
    resources.addFile(logical, entry.path());
    Random random(5);
    auto e =
        ParticleEmitter::create(nullptr, ParticleDescription::load(resources, logical), resources, random);
    ASSERT_TRUE(e->isValid()) << (capture.lines().empty() ? "" : capture.lines()[0]);
    int most = 0;
    for (int i = 0; i < 120; ++i) {
      e->update(1000.0 / 60);
      // The peak is kept because a short burst may be over before the 2 seconds end.
      most = std::max(most, e->particleCount());
    }
    EXPECT_GT(most, 0);
    EXPECT_LE(most, e->settings()->maxParticles);
  }
  // Keeps a folder without descriptions from passing unnoticed.
  EXPECT_GT(seen, 0);
}

}  // namespace
}  // namespace hv
