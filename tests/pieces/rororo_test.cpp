/*
 * Runs Rororo pieces in a headless runtime and compares their scale, glow, sounds and place in the
 * display tree with the values expected at chosen moments. Time passes only when a test advances
 * the runtime, so a moment in the middle of a tween can be looked at exactly. The pieces get their
 * display, tweens, sound callback and random source through one shared context, whose callback
 * records the sound ids for the tests to count. Values that rise and fall are followed frame by
 * frame to find their peak.
 */
#include "pieces/rororo.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/headless_runtime.h"

namespace hv {
namespace {

class RororoTest : public ::testing::Test {
 protected:
  std::shared_ptr<Rororo> make(int kind = 2) {
    auto r = Rororo::create(context, kind);
    rt.stage().insert(r);
    return r;
  }
  // The value must be read after every frame, since a look at the end of the span would miss a
  // peak that has passed. The value at the start counts too, and `low` turns the search to the
  // smallest. At 60 frames a second, 150 ms is about 9 readings.
  float peakOver(double ms, const std::function<float()>& value, bool low = false) {
    float best = value();
    for (double t = 0; t < ms; t += 1000.0 / 60) {
      rt.advanceFrames(1);
      best = low ? std::min(best, value()) : std::max(best, value());
    }
    return best;
  }
  // The runtime, the random source and the sound list must be declared before `context`, which is
  // built from them.
  HeadlessRuntime rt;
  Random cosmetic{1};
  std::vector<std::string> sounds;
  PieceContext context{rt.display(),
                       rt.tweens(),
                       [this](std::string_view id, float) { sounds.emplace_back(id); },
                       cosmetic,
                       {}};
};

TEST_F(RororoTest, StartsAtRestWithTheClassValues) {
  auto r = make(4);
  EXPECT_EQ(r->type, PieceType::Rororo);
  EXPECT_EQ(idKind(r->id), 4);
  EXPECT_EQ(r->score, 100);
  EXPECT_TRUE(r->isMoveable && r->isSelectable && r->isHighlightable);
  EXPECT_FLOAT_EQ(r->bounds->radius, 45);
  EXPECT_FLOAT_EQ(r->sprite->xScale, 0.5f);
  EXPECT_EQ(r->rororo->frame(), 1);
  // The name is made of the kind and the frame: kind 4 at frame 1.
  EXPECT_EQ(r->rororo->currentImage().name, "object_4_1");
  EXPECT_EQ(r->colour, Color::rgb255(142, 30, 139));
}

TEST_F(RororoTest, SelectingOpensTheFaceAndSquashes) {
  auto r = make();
  r->isSelected(true);
  EXPECT_FALSE(r->isSelectable);
  EXPECT_TRUE(r->rororo->isPlaying());
  EXPECT_EQ(r->squishState, "squish");
  EXPECT_NEAR(peakOver(150, [&] { return r->sprite->xScale; }), 0.65f, 0.03f);
  r->isSelected(false);
  EXPECT_TRUE(r->isSelectable);
  EXPECT_EQ(r->rororo->frame(), 1);
  rt.advance(200);
  EXPECT_FLOAT_EQ(r->sprite->xScale, 0.5f);
}

TEST_F(RororoTest, ASnowedRororoSquashesButKeepsItsFaceShut) {
  auto r = make();
  r->addSnow();
  EXPECT_FALSE(r->isMoveable);
  r->isSelected(true);
  EXPECT_FALSE(r->rororo->isPlaying());
  EXPECT_EQ(r->squishState, "squish");
}

TEST_F(RororoTest, ABuriedRororoNeverSquashes) {
  auto r = make();
  // Changing the type is enough to block the shape tween: neither the selection nor the direct
  // call moves squishState on from "back".
  r->type = PieceType::Caged;
  r->isSelected(true);
  r->squish();
  EXPECT_EQ(r->squishState, "back");
  EXPECT_TRUE(r->rororo->isPlaying());  // its face still opens
}

TEST_F(RororoTest, TheLandingSquashDependsOnTheFallCount) {
  auto r = make();
  r->simpleSquish();
  rt.advance(100);
  EXPECT_NEAR(r->sprite->xScale, 0.56f, 0.01f);
  EXPECT_NEAR(r->sprite->yScale, 0.4f, 0.01f);
  // Lets the first squash end, so that the second starts from the resting shape. At 100 ms into it
  // the width is 0.60 for a count of 5, against 0.56 for the default.
  rt.advance(300);
  r->simpleSquish(5);
  rt.advance(100);
  EXPECT_NEAR(r->sprite->xScale, 0.60f, 0.01f);
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "fall"), 2);
}

TEST_F(RororoTest, ANewShapeTweenCancelsTheRunningOne) {
  auto r = make();
  r->stretch(0);
  rt.advance(50);
  const float mid = r->sprite->xScale;
  r->squish();
  rt.advanceFrames(1);
  EXPECT_EQ(r->squishState, "squish");
  EXPECT_GT(r->sprite->xScale, mid);  // on its way to 0.65 from where the stretch left it
  // Long enough for both tweens to have ended. A stretch still running beside the squash would
  // write to the same scale and could leave it off 0.5.
  rt.advance(500);
  EXPECT_FLOAT_EQ(r->sprite->xScale, 0.5f);
}

TEST_F(RororoTest, AHintPulsesThreeTimesAndResetStopsItAtOnce) {
  auto r = make();
  r->hint();
  auto exposure = [&] { return r->rororo->fillEffect.exposure; };
  // Two thresholds keep one pulse from being counted twice: it counts on rising above 0.2, and the
  // next can count only after a fall below 0.05.
  int pulses = 0;
  bool up = false;
  for (int f = 0; f < 130; ++f) {  // about 2.2 s
    rt.advanceFrames(1);
    if (!up && exposure() > 0.2f) ++pulses, up = true;
    if (up && exposure() < 0.05f) up = false;
  }
  EXPECT_EQ(pulses, 3);
  EXPECT_EQ(r->hintCount, 3);
  EXPECT_NEAR(exposure(), 0, 0.001);
  r->hint();
  rt.advance(200);
  EXPECT_GT(exposure(), 0.1f);
  r->reset();
  EXPECT_FLOAT_EQ(exposure(), 0);
  // Two more seconds without any glow show that the reset also cancelled the pulses still to come,
  // not just the current one.
  rt.advance(2000);
  EXPECT_FLOAT_EQ(exposure(), 0);
}

TEST_F(RororoTest, RemovingSnowLetsItFallAtOnceWhileTheSnowShowsForTheDelay) {
  auto group = std::make_shared<Group>();
  rt.stage().insert(group);
  auto r = Rororo::create(context, 1);
  group->insert(r);
  r->addSnow();
  // A plain pointer, since the piece lets go of its snow cover at once. It is read at 450 ms,
  // while the sprite still holds the snow, and must not be used after the 500 ms delay, when the
  // snow may be destroyed.
  auto* snow = r->snow.get();
  r->removeSnow(500);
  EXPECT_TRUE(r->isMoveable);
  EXPECT_FALSE(r->hasSnowCover());
  rt.advance(450);
  EXPECT_EQ(snow->parent(), r->sprite.get());
  rt.advance(100);
  EXPECT_EQ(r->sprite->numChildren(), 1);  // only the face is left
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "snow"), 1);
  EXPECT_EQ(group->numChildren(), 2);  // the snow burst joined the piece's layer
}

TEST_F(RororoTest, OverlaysPulseToTheirPeakAndTurnBackOnReset) {
  auto area = make();
  area->addSpecial(3);
  auto* fg = area->special.foreground.get();
  EXPECT_NEAR(peakOver(1000, [&] { return fg->xScale; }), 0.6f, 0.01f);
  auto column = make();
  column->addSpecial(1);
  EXPECT_EQ(column->specialType(), 1);
  auto* line = column->special.foreground.get();
  EXPECT_FLOAT_EQ(line->rotation, 90);
  EXPECT_NEAR(peakOver(1000, [&] { return line->xScale; }), 0.8f, 0.01f);
  line->rotation = 0;  // the scene turned it while previewing a chain
  column->special.group->x = 200;
  // The reset has to undo both changes made above, the turned line and the moved group, and the
  // overlay must still sit below the sprite in the order of children.
  column->resetSpecial();
  EXPECT_FLOAT_EQ(line->rotation, 90);
  EXPECT_FLOAT_EQ(column->special.group->x, 0);
  EXPECT_LT(column->indexOf(column->special.group.get()), column->indexOf(column->sprite.get()));
}

TEST_F(RororoTest, ASplatGrowsItsKindsImageAndRemovesItselfAfterTwoSeconds) {
  auto r = make(5);
  r->x = 100;
  auto splat = r->createSplat();
  rt.stage().insert(splat);
  EXPECT_FLOAT_EQ(splat->x, 100);
  auto* image = static_cast<Image*>(splat->child(0));
  EXPECT_EQ(image->source().name, "5-splat");
  rt.advance(250);
  EXPECT_NEAR(image->xScale, 0.5f, 0.01f);
  rt.advance(200);
  EXPECT_FLOAT_EQ(image->alpha, 0);
  EXPECT_EQ(splat->parent(), &rt.stage());
  // 250, 200 and 1600 make 2050 ms, just past the two seconds. The image is invisible from 450 ms
  // on, but the splat stays on the stage until then; the test's own shared pointer keeps it alive
  // for the last check.
  rt.advance(1600);
  EXPECT_EQ(splat->parent(), nullptr);
}

}  // namespace
}  // namespace hv
