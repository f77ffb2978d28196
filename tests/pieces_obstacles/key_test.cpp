// Keys: the selection look with its turning ring, the squash tweens around 0.45, no hits, and the
// burst of a Rororo of the key's kind.
#include "pieces/key.h"
#include "piece_fixture.h"

namespace hv::testing {
namespace {

using KeyTest = PieceFixture;

// Each test places a key in the fixture's layer, triggers an animation and moves the headless
// clock to the moments where a tween should peak or end. The ring and the squash are separate
// tweens: the ring turns from creation on, while the squash runs on the sprite and comes back to
// 0.45. The last test follows a splat through its whole life after it is put in the layer.
TEST_F(KeyTest, SelectedShowsTheRingAndSquashes) {
  auto key = place(Key::create(context, 2));
  auto other = place(Key::create(context, 3));
  EXPECT_FALSE(key->selectionGraphic->isVisible);
  EXPECT_LT(key->indexOf(key->selectionGraphic.get()), key->indexOf(key->sprite.get()))
      << "ring behind the shovel";
  EXPECT_FLOAT_EQ(key->selectionGraphic->xScale, 0.6f);
  EXPECT_EQ(frameName(key->selectionGraphic.get()), "sparkle2");

  key->isSelected(true);
  EXPECT_TRUE(key->selectionGraphic->isVisible);
  EXPECT_FALSE(key->isSelectable);
  EXPECT_EQ(layer->indexOf(key.get()), layer->numChildren() - 1) << "brought to the front";
  // The squash peaks at 150 ms and is back at rest by 470 ms, so the two steps look at each end of
  // it.
  rt.advance(150);
  EXPECT_NEAR(key->sprite->xScale, 0.7f, 1e-4);
  EXPECT_NEAR(key->sprite->yScale, 0.7f, 1e-4);
  rt.advance(320);
  EXPECT_FLOAT_EQ(key->sprite->xScale, 0.45f) << "springs back to rest";

  key->isSelected(false);
  EXPECT_FALSE(key->selectionGraphic->isVisible);
  EXPECT_TRUE(key->isSelectable);
  EXPECT_FALSE(other->selectionGraphic->isVisible);
}

TEST_F(KeyTest, RingTurnsOnceEveryTwoSecondsForEver) {
  auto key = place(Key::create(context, 1));
  rt.advance(1000);
  EXPECT_NEAR(key->selectionGraphic->rotation, 180, 10);
  // The angle starts again after a full turn: 3000 ms is one and a half turns, 540 degrees, read
  // as 180, and 3500 ms is 630, read as 270.
  rt.advance(2000);
  EXPECT_NEAR(key->selectionGraphic->rotation, 180, 10);
  rt.advance(500);
  EXPECT_NEAR(key->selectionGraphic->rotation, 270, 10);
}

TEST_F(KeyTest, DeselectingAfterTheSquashSpringsBackOnce) {
  auto key = place(Key::create(context, 1));
  key->isSelected(true);
  rt.advance(600);
  ASSERT_EQ(key->squishState, "back");
  // Compared with an earlier count, not with zero, because the ring's own tween is still running.
  const int running = rt.tweens().activeCount();
  key->isSelected(false);
  EXPECT_EQ(rt.tweens().activeCount(), running) << "already at rest: no new tween";
}

TEST_F(KeyTest, LandingSquashIsWideAndLow) {
  auto key = place(Key::create(context, 1));
  key->simpleSquish(4);
  rt.advance(150);
  EXPECT_NEAR(key->sprite->xScale, 0.55f, 1e-4);
  EXPECT_NEAR(key->sprite->yScale, 0.4f, 1e-4);
  rt.advance(320);
  EXPECT_FLOAT_EQ(key->sprite->yScale, 0.45f);
  EXPECT_TRUE(sounds.empty()) << "a key never lands with a \"fall\"";
}

TEST_F(KeyTest, NeverHitAndNothingToReset) {
  auto key = place(Key::create(context, 5));
  EXPECT_FALSE(key->attack(0));
  EXPECT_FALSE(key->attack(0, true));
  key->reset();
  EXPECT_EQ(key->id, PieceId{5});
}

TEST_F(KeyTest, SplatIsTheBurstOfARororoOfItsKind) {
  auto key = place(Key::create(context, 3), 276, 552);
  // Making the key already recorded its steady sparkle, so the list is emptied to leave the
  // splat's emitter at index 0.
  emitters.clear();
  auto splat = key->createSplat();
  EXPECT_FLOAT_EQ(splat->x, 276);
  EXPECT_FLOAT_EQ(splat->y, 552);
  ASSERT_EQ(emitters.size(), 1u);
  EXPECT_EQ(emitters[0].description["textureFileName"], "graphics/3_chunk.png");
  ASSERT_GE(splat->numChildren(), 2);
  auto image = splat->child(0);
  EXPECT_EQ(frameName(image), "3-splat");
  // The splat needs a parent before it can leave one, and the local pointer keeps it readable
  // after it has gone.
  layer->insert(splat);
  rt.advance(250);
  EXPECT_NEAR(image->xScale, 0.5f, 1e-4);
  rt.advance(200);
  EXPECT_FLOAT_EQ(image->alpha, 0);
  rt.advance(1600);
  EXPECT_EQ(splat->parent(), nullptr) << "the burst removed itself";
}

}  // namespace
}  // namespace hv::testing
