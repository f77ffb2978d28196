// Every particle description the game names is in res/particles.index.json, carries the
// particle-designer keys with sane values and a texture the art provides, and is tuned for where
// it is used: bursts are over before their group is removed, confetti falls the whole screen.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "audio_assets/resource_index.h"

namespace {

using nlohmann::json;

const std::vector<std::string> kDescriptions = {
    "splash_particle.json", "snow_particle.json", "game_particle.json",     "level_particle.json",
    "linear_powerup.json",  "area_powerup.json",  "loading_animation.json", "confetti.json"};

// An unlisted name or an unreadable file gives null, and broken JSON gives a discarded value, so
// callers need only test is_object().
json load(const std::string& logical) {
  // Read once and shared by the tests. It is const, so looking up an absent key is not allowed and
  // contains() has to come first.
  static const json index = hv::test::readIndex("particles");
  if (!index.is_object() || !index["files"].contains(logical)) return nullptr;
  std::ifstream in(hv::test::resourceDir() / index["files"][logical].get<std::string>());
  if (!in) return nullptr;
  return json::parse(in, nullptr, false);
}

TEST(ParticleDescriptions, HaveEveryKeyInRangeAndATextureTheArtProvides) {
  const json art = hv::test::readIndex("art");
  ASSERT_TRUE(art.is_object()) << "res/art.index.json is missing";
  // A set and not a range, since the accepted values have a gap: 1 is followed by 768.
  const std::set<int> glFactors = {0, 1, 768, 769, 770, 771, 772, 773, 774, 775};
  const std::vector<std::string> numbers = {"maxParticles",
                                            "duration",
                                            "emitterType",
                                            "angle",
                                            "angleVariance",
                                            "speed",
                                            "speedVariance",
                                            "particleLifespan",
                                            "particleLifespanVariance",
                                            "startParticleSize",
                                            "startParticleSizeVariance",
                                            "finishParticleSize",
                                            "finishParticleSizeVariance",
                                            "rotationStart",
                                            "rotationStartVariance",
                                            "rotationEnd",
                                            "rotationEndVariance",
                                            "gravityx",
                                            "gravityy",
                                            "radialAcceleration",
                                            "radialAccelVariance",
                                            "tangentialAcceleration",
                                            "tangentialAccelVariance",
                                            "sourcePositionVariancex",
                                            "sourcePositionVariancey",
                                            "maxRadius",
                                            "maxRadiusVariance",
                                            "minRadius",
                                            "minRadiusVariance",
                                            "rotatePerSecond",
                                            "rotatePerSecondVariance",
                                            "blendFuncSource",
                                            "blendFuncDestination"};
  for (const auto& name : kDescriptions) {
    SCOPED_TRACE(name);
    const json d = load(name);
    ASSERT_TRUE(d.is_object()) << "not in the index or not JSON";
    // Non-fatal, so one run reports every missing number of a description instead of only the
    // first.
    for (const auto& key : numbers) EXPECT_TRUE(d.contains(key) && d[key].is_number()) << key;
    // Builds names such as startColorRed and startColorVarianceRed, 16 in all. The checks for
    // presence are fatal because the value is read straight after; the variance only has to be a
    // number.
    for (const char* when : {"start", "finish"}) {
      for (const char* channel : {"Red", "Green", "Blue", "Alpha"}) {
        const std::string key = std::string(when) + "Color" + channel;
        const std::string variance = std::string(when) + "ColorVariance" + channel;
        ASSERT_TRUE(d.contains(key) && d[key].is_number()) << key;
        ASSERT_TRUE(d.contains(variance) && d[variance].is_number()) << variance;
        EXPECT_GE(d[key].get<double>(), 0.0) << key;
        EXPECT_LE(d[key].get<double>(), 1.0) << key;
      }
    }
    // The range checks below read keys without testing for them, so they run only while nothing
    // has failed. HasFailure covers the whole test, so after one bad description the later ones
    // get just the key and colour checks.
    if (::testing::Test::HasFailure()) continue;
    EXPECT_GE(d["maxParticles"].get<double>(), 1);
    EXPECT_LE(d["maxParticles"].get<double>(), 200);
    // The life must exceed its variance so that the shortest-lived particle still lives: 1.0 with
    // a variance of 0.4 leaves 0.6 seconds.
    EXPECT_GT(d["particleLifespan"].get<double>(), d["particleLifespanVariance"].get<double>());
    EXPECT_LE(d["particleLifespan"].get<double>(), 8.0);
    const double duration = d["duration"].get<double>();
    // -1 stands for an emitter that never stops, as confetti uses. Any other duration must be
    // above zero and at most two seconds.
    EXPECT_TRUE(duration == -1 || (duration > 0 && duration <= 2)) << "duration " << duration;
    EXPECT_TRUE(d["emitterType"] == 0 || d["emitterType"] == 1);
    // Same rule as for the life: the smallest particle must start with a size above zero.
    EXPECT_GT(d["startParticleSize"].get<double>(), d["startParticleSizeVariance"].get<double>());
    EXPECT_LE(d["startParticleSize"].get<double>(), 64);
    EXPECT_TRUE(glFactors.contains(d["blendFuncSource"].get<int>()));
    EXPECT_TRUE(glFactors.contains(d["blendFuncDestination"].get<int>()));
    ASSERT_TRUE(d.contains("textureFileName") && d["textureFileName"].is_string());
    // The texture is looked up by its logical name in the art index, so renaming a picture there
    // breaks the description that uses it.
    EXPECT_TRUE(art["files"].contains(d["textureFileName"].get<std::string>()))
        << d["textureFileName"] << " is not in res/art.index.json";
  }
}

// The emitter makes maxParticles / particleLifespan particles a second while its duration runs.
double particlesEmitted(const json& d, double maxParticles) {
  const double life = d["particleLifespan"].get<double>();
  // With 100 particles, a life of 0.5 and a duration of 0.2 the rate is 200 a second, so 40 are
  // made. The cap leaves out replacements for particles that have already died, which keeps the
  // estimate low.
  return std::min(maxParticles, maxParticles / life * d["duration"].get<double>());
}

TEST(ParticleDescriptions, BurstsShowAHandfulEvenWhenThinnedAndEndBeforeTheirTwoSecondsAreUp) {
  struct Case {
    std::string name;
    double fewestParticles;  // the smallest maxParticles the game sets on it
    double atLeast;
  };
  // The two numbers set how long a burst must emit relative to its life. For the first, 16 *
  // duration / life must reach 6, so the duration has to be at least 0.375 of the life.
  for (const Case& c : {Case{"splash_particle.json", 16, 6}, Case{"snow_particle.json", 30, 8},
                        Case{"linear_powerup.json", 100, 40}, Case{"area_powerup.json", 20, 8}}) {
    SCOPED_TRACE(c.name);
    const json d = load(c.name);
    ASSERT_TRUE(d.is_object());
    // Fatal, because the -1 of an endless emitter would make the count negative and the end time
    // below too early.
    ASSERT_GT(d["duration"].get<double>(), 0) << "a burst must stop emitting";
    EXPECT_GE(particlesEmitted(d, c.fewestParticles), c.atLeast);
    // The last particle can be born as emission stops and live the longest allowed: 0.5 + 1.0 +
    // 0.3 ends at 1.8 seconds, inside the limit.
    const double lastDeath = d["duration"].get<double>() + d["particleLifespan"].get<double>() +
                             d["particleLifespanVariance"].get<double>();
    EXPECT_LE(lastDeath, 2.0) << "particles outlive the 2000 ms burst group";
  }
}

TEST(ParticleDescriptions, ConfettiFallsFromTheTopPastTheBottomOfTheTallestScreen) {
  const json d = load("confetti.json");
  ASSERT_TRUE(d.is_object());
  constexpr double kPi = 3.14159265358979;
  // The slowest piece: least speed, steepest sideways launch, shortest life; y grows downward.
  const double speed = d["speed"].get<double>() - d["speedVariance"].get<double>();
  // Converted to radians for std::sin. With y growing downward 90 degrees is straight down, so
  // taking the variance off an angle near 90 tilts the launch sideways and lowers its downward
  // share.
  const double angle = (d["angle"].get<double>() - d["angleVariance"].get<double>()) * kPi / 180;
  const double life = d["particleLifespan"].get<double>() - d["particleLifespanVariance"].get<double>();
  const double gravity = d["gravityy"].get<double>();
  // Distance under constant acceleration. Speed 200 at 80 degrees for 4 seconds with gravity 60
  // falls about 788 + 480 = 1268, which passes.
  const double fallen = speed * std::sin(angle) * life + gravity * life * life / 2;
  EXPECT_GE(fallen, 1136.0);
  // The variance reaches to both sides of the source, so half the screen width, 384, covers it all
  // when the source is at the middle.
  EXPECT_GE(d["sourcePositionVariancex"].get<double>(), 768.0 / 2) << "does not cover the widest screen";
  EXPECT_EQ(d["duration"].get<double>(), -1) << "falls as long as the popup is open";
}

}  // namespace
