// A level played with reduced motion and in the standard game: the board does not shake, bounces
// come to rest without overshooting, the hint glows once instead of pulsing, a special's mark
// stands still, a focused booster tab is lit without pulsing, and emitters keep a quarter of their
// particles. In every mode nothing that blinks flashes more than three times in any second.
#include <gmock/gmock.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <vector>

#include "game/idle_hint.h"
#include "game_scene_fixture.h"
#include "ingame/booster_manager.h"
#include "platform/particles/particle_description.h"

namespace hv::test {
namespace {

// Flashes in a series of brightness samples, one a frame: each rise above `high` after the value
// was below `low` is one flash. Answers the most flashes that start within any 60 frames (1 s).
int mostFlashesInASecond(const std::vector<float>& samples, float low, float high) {
  std::vector<std::size_t> starts;
  bool dark = true;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (dark && samples[i] > high) {
      starts.push_back(i);
      dark = false;
    } else if (!dark && samples[i] < low) {
      dark = true;
    }
  }
  int most = 0;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    int n = 0;
    for (std::size_t j = i; j < starts.size() && starts[j] < starts[i] + 60; ++j) ++n;
    most = std::max(most, n);
  }
  return most;
}

int flashes(const std::vector<float>& samples, float low, float high) {
  int n = 0;
  bool dark = true;
  for (float v : samples) {
    if (dark && v > high) {
      ++n;
      dark = false;
    } else if (!dark && v < low) {
      dark = true;
    }
  }
  return n;
}

class WaysOfSeeingTest : public GameSceneTest, public ::testing::WithParamInterface<bool> {
 protected:
  WaysOfSeeingTest() {
    context.view = [this] { return ViewOptions{.reducedMotion = reduced()}; };
  }
  bool reduced() const { return GetParam(); }
  float exposureOf(BoardPiece* piece) { return static_cast<Rororo*>(piece)->rororo->fillEffect.exposure; }
  // Samples `value` once a frame for `ms`.
  std::vector<float> sample(double ms, const std::function<float()>& value) {
    std::vector<float> samples;
    for (int f = 0; f < int(ms * 60 / 1000); ++f) {
      rt.advanceFrames(1);
      samples.push_back(value());
    }
    return samples;
  }
};

TEST_P(WaysOfSeeingTest, TheBoardShakesOnlyInTheStandardGame) {
  open(plainLevel());
  scene().shakeBoard(10);
  EXPECT_EQ(scene().isShaking(), !reduced());
  rt.advance(400);
  EXPECT_FLOAT_EQ(scene().layers.board->x, 0);
  EXPECT_FLOAT_EQ(scene().layers.board->y, 0);
}

TEST_P(WaysOfSeeingTest, TheHintPulsesThriceOrGlowsOnceAndNeverFlashesMoreThanThreeTimesASecond) {
  openUntilPlaying(plainLevel());
  ASSERT_FALSE(state().hintPieces.empty());
  BoardPiece* hinted = state().hintPieces.front();
  // Two hints: after 7 s of idling, then 4 s later.
  const auto samples =
      sample(IdleHint::kFirstHintMs + IdleHint::kRepeatMs + 3000, [&] { return exposureOf(hinted); });
  const float peak = *std::max_element(samples.begin(), samples.end());
  EXPECT_NEAR(peak, Rororo::kHintExposure, 0.05f) << "it is seen in either mode";
  EXPECT_EQ(flashes(samples, 0.05f, 0.2f), reduced() ? 2 : 6);
  EXPECT_LE(mostFlashesInASecond(samples, 0.05f, 0.2f), reduced() ? 1 : 3);
}

TEST_P(WaysOfSeeingTest, ASelectedRororoSquishesWithoutOvershootingWhenMotionIsReduced) {
  auto level = plainLevel();
  fixRow(level, 1, "1111111");
  openUntilPlaying(level);
  auto* rororo = static_cast<Rororo*>(scene().pieceAt(1, 1));
  drawChain({{1, 1}});
  float widest = 0;
  for (int f = 0; f < 12; ++f) {
    rt.advanceFrames(1);
    widest = std::max(widest, rororo->sprite->xScale);
  }
  if (reduced())
    EXPECT_LE(widest, 0.6f + 1e-4f);
  else
    EXPECT_GT(widest, 0.65f) << "the standard squish overshoots its shape";
}

TEST_P(WaysOfSeeingTest, ASpecialsMarkPulsesSlowlyOrStandsStill) {
  open(plainLevel());
  auto* rororo = static_cast<Rororo*>(scene().pieceAt(3, 3));
  ASSERT_NE(rororo, nullptr);
  rororo->addSpecial(1);
  const auto samples = sample(3000, [&] { return rororo->special.foreground->xScale; });
  const auto [least, most] = std::minmax_element(samples.begin(), samples.end());
  if (reduced()) {
    EXPECT_FLOAT_EQ(*least, *most);
  } else {
    EXPECT_GT(*most - *least, 0.25f);
    EXPECT_LE(mostFlashesInASecond(samples, 0.55f, 0.75f), 1) << "one swell a second";
  }
}

TEST_P(WaysOfSeeingTest, AFocusedBoosterTabPulsesOnceASecondOrStaysLit) {
  open(plainLevel(6));
  ASSERT_NE(scene().boosterBar, nullptr);
  scene().focusBooster("Extra Moves");
  BoosterTab* tab = scene().boosterBar->getBoosterByName("Extra Moves");
  ASSERT_NE(tab, nullptr);
  const auto samples = sample(4000, [&] { return tab->background->fillEffect.exposure; });
  const auto [least, most] = std::minmax_element(samples.begin(), samples.end());
  if (reduced()) {
    EXPECT_FLOAT_EQ(*least, BoosterManager::kSteadyExposure);
    EXPECT_FLOAT_EQ(*most, BoosterManager::kSteadyExposure);
  } else {
    EXPECT_EQ(flashes(samples, 0.05f, 0.25f), 4);
    EXPECT_LE(mostFlashesInASecond(samples, 0.05f, 0.25f), 1);
  }
}

TEST_P(WaysOfSeeingTest, EmittersKeepAQuarterOfTheirParticles) {
  std::vector<int> counts;
  context.makeEmitter = [&](Group* parent,
                            const ParticleDescription& description) -> std::shared_ptr<DisplayObject> {
    counts.push_back(description.json().value("maxParticles", -1));
    return rt.display().group(parent);
  };
  open(plainLevel());
  // Every emitter of the level is made through the pieces' factory.
  const std::pair<int, int> cases[] = {{40, 10}, {20, 5}, {6, 2}, {2, 1}, {1, 1}};
  for (auto [given, kept] : cases) {
    counts.clear();
    ParticleDescription description(nlohmann::json{{"maxParticles", given}}, "test.json");
    scene().pieceContext.makeEmitter(scene().layers.effects.get(), description);
    ASSERT_EQ(counts.size(), 1u);
    EXPECT_EQ(counts[0], reduced() ? kept : given) << given;
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, WaysOfSeeingTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "ReducedMotion" : "Standard"; });

}  // namespace
}  // namespace hv::test
