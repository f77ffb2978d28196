// A removed piece takes its tweens, its delayed effects and its sparkle with it.
#include <functional>

#include "piece_fixture.h"
#include "pieces/drop_gem.h"
#include "pieces/key.h"
#include "pieces/plant.h"
#include "pieces/rock.h"
#include "pieces/watering_can.h"
#include "pieces/web.h"
#include "pieces/weed.h"
#include "platform/particles/particle_system.h"

namespace hv::testing {
namespace {

// Each case pairs a way to make a piece with a way to set it in motion, and one parameterised test
// removes the piece while that motion is under way. What must hold is that neither a tween nor a
// delayed callback keeps the piece alive or acts after it has gone. Two further tests cover what
// runs without being started: the key's ring and the steady sparkle, the latter with a real
// ParticleSystem in place of the fixture's recorder.
struct LifetimeCase {
  std::string label;
  std::function<std::shared_ptr<BoardPiece>(PieceContext&)> make;
  // Starts every animation and delayed effect the piece has.
  std::function<void(BoardPiece&)> busy;
};

// GoogleTest finds this overload by argument lookup; without it a failing case would be printed as
// raw bytes.
void PrintTo(const LifetimeCase& c, std::ostream* os) {
  *os << c.label;
}

std::vector<LifetimeCase> lifetimeCases() {
  return {
      {"weed", [](PieceContext& c) { return Weed::create(c); },
       [](BoardPiece& p) {
         p.stretch(300);
         p.simpleSquish(2);
       }},
      {"rock", [](PieceContext& c) { return Rock::create(c, 1); }, [](BoardPiece& p) { p.attack(500); }},
      {"web", [](PieceContext& c) { return Web::create(c); },
       [](BoardPiece& p) {
         // Spread scales the piece and squish scales its sprite, so tweens on two different
         // targets are running.
         p.spread();
         p.squish();
       }},
      {"key", [](PieceContext& c) { return Key::create(c, 2); }, [](BoardPiece& p) { p.isSelected(true); }},
      {"plant", [](PieceContext& c) { return Plant::create(c, 1); },
       [](BoardPiece& p) {
         p.isSelected(true);
         p.waterPlant(500);
       }},
      {"can", [](PieceContext& c) { return WateringCan::create(c); },
       [](BoardPiece& p) { p.simpleSquish(1); }},
      {"gem", [](PieceContext& c) { return DropGem::create(c); }, [](BoardPiece& p) { p.stretch(0); }},
  };
}

class PieceLifetimeTest : public PieceFixture, public ::testing::WithParamInterface<LifetimeCase> {};

TEST_P(PieceLifetimeTest, TweensAndDelayedEffectsEndWithThePiece) {
  auto piece = place(GetParam().make(context));
  GetParam().busy(*piece);
  // Two frames get the tweens going while the 500 ms delays of the rock and the plant are still
  // pending.
  rt.advanceFrames(2);
  sounds.clear();  // a landing's "fall" is played at once
  std::weak_ptr<BoardPiece> weak = piece;
  // Leaving the layer drops the parent's reference and the reset drops the test's own, so an
  // expired weak pointer shows that no tween or timer owns the piece.
  piece->removeSelf();
  piece.reset();
  ASSERT_TRUE(weak.expired()) << "nothing else holds the piece";
  rt.advanceFrames(3);
  EXPECT_EQ(rt.tweens().activeCount(), 0);
  // Outlasts the longest delay used above, 500 ms, so a callback that survived would have fired by
  // now.
  rt.advance(1000);
  EXPECT_TRUE(sounds.empty()) << "a delayed hit or watering of a removed piece stays silent";
  EXPECT_EQ(layer->numChildren(), 0) << "and adds no burst";
}

INSTANTIATE_TEST_SUITE_P(Pieces, PieceLifetimeTest, ::testing::ValuesIn(lifetimeCases()),
                         [](const auto& info) { return info.param.label; });

TEST_F(PieceFixture, KeyRingTurnsUntilTheKeyIsRemoved) {
  auto key = place(Key::create(context, 1));
  rt.advance(5000);
  // After two and a half turns the count is still one, so a renewed turn replaces the finished one
  // and does not pile up.
  EXPECT_EQ(rt.tweens().activeCount(), 1) << "the ring's turn, renewed every 2000 ms";
  key->removeSelf();
  key.reset();
  rt.advanceFrames(2);
  EXPECT_EQ(rt.tweens().activeCount(), 0);
}

TEST_F(PieceFixture, SteadySparkleGoesWithItsPiece) {
  ParticleSystem particles(rt);
  // Has to be replaced before the pieces are made, because they ask for their sparkle during
  // creation. The lambda holds a reference, so the particle system must outlive its use.
  context.makeEmitter = [&particles](Group* parent, const ParticleDescription& d) {
    return std::static_pointer_cast<DisplayObject>(particles.emitter(parent, d));
  };
  auto key = place(Key::create(context, 1));
  auto can = place(WateringCan::create(context));
  rt.advance(200);
  EXPECT_EQ(particles.emitterCount(), 2);
  key->removeSelf();
  key.reset();
  // The emitter count is read only after a frame has run, which gives the system its chance to
  // drop the emitter of the removed piece.
  rt.advanceFrames(1);
  EXPECT_EQ(particles.emitterCount(), 1);
  can->removeSelf();
  can.reset();
  rt.advanceFrames(1);
  EXPECT_EQ(particles.emitterCount(), 0);
}

}  // namespace
}  // namespace hv::testing
