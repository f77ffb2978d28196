// The opaque middle of a big picture goes out without blending: the frame must look as if the
// whole picture were blended.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "offscreen_fixture.h"
#include "platform/display/image.h"

namespace hv {
namespace {
using testing::at;
using testing::IsRgb;
using testing::OffscreenTest;
using testing::Rgba;
using testing::solid;

class SdlRendererOpaqueTest : public OffscreenTest {
 protected:
  // `inner` inside a `border` pixels wide frame of `rim`.
  static PixelBuffer framed(int w, int h, int border, Rgba inner, Rgba rim) {
    PixelBuffer p = solid(w, h, inner);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        if (x >= border && y >= border && x < w - border && y < h - border) continue;
        std::uint8_t* q = p.rgba.data() + (std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4;
        q[0] = std::uint8_t(rim.r);
        q[1] = std::uint8_t(rim.g);
        q[2] = std::uint8_t(rim.b);
        q[3] = std::uint8_t(rim.a);
      }
    }
    return p;
  }
};

TEST_F(SdlRendererOpaqueTest, TheOpaqueMiddleCoversAndTheRimStillBlends) {
  struct Case {
    const char* what;
    float alpha;
    Color tint;
    int opaqueParts;   // besides the ground's
    Rgba middle, rim;  // expected
  };
  const Case cases[] = {
      {"as drawn", 1, {1, 1, 1, 1}, 1, {255, 255, 255}, {127, 0, 128}},
      {"tinted", 1, {0, 1, 0, 1}, 1, {0, 255, 0}, {127, 0, 0}},
      {"half alpha blends it all", 0.5f, {1, 1, 1, 1}, 0, {255, 128, 128}, {191, 0, 64}},
  };
  // A red ground, and over it a white picture in a frame of half transparent blue.
  auto ground = addPicture("ground.png", solid(200, 160, {255, 0, 0, 255}));
  auto picture = addPicture("framed.png", framed(100, 100, 10, {255, 255, 255, 255}, {0, 0, 255, 128}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    stage()->removeAll();
    auto under = make<Image>(stage(), ground);
    under->x = 100;
    under->y = 80;
    auto over = make<Image>(stage(), picture);
    over->x = 100;  // 50..150
    over->y = 80;   // 30..130
    over->alpha = c.alpha;
    over->color = c.tint;
    const auto frame = drawFrame();
    EXPECT_EQ(renderer_->opaquePartCount(), 1 + c.opaqueParts);
    EXPECT_THAT(at(frame, 100, 80), IsRgb(c.middle.r, c.middle.g, c.middle.b));
    EXPECT_THAT(at(frame, 61, 80), IsRgb(c.middle.r, c.middle.g, c.middle.b));  // just inside the frame
    EXPECT_THAT(at(frame, 55, 80), IsRgb(c.rim.r, c.rim.g, c.rim.b));
    EXPECT_THAT(at(frame, 100, 125), IsRgb(c.rim.r, c.rim.g, c.rim.b));
    EXPECT_THAT(at(frame, 20, 20), IsRgb(255, 0, 0));
  }
}

TEST_F(SdlRendererOpaqueTest, AnOpaqueMiddleLiesOverWhatWasDrawnBeforeItFromTheSameTexture) {
  // Left half translucent green, right half opaque white. The second copy's opaque half lies over
  // the first copy's translucent half: drawing opaque parts ahead of their batch must not put
  // the first copy's green on top of it.
  auto half = addPicture("half.png", solid(160, 80, {255, 255, 255, 255}, Rgba{0, 255, 0, 128}));
  auto first = make<Image>(stage(), half);
  first->x = 80;  // 0..160
  first->y = 40;  // 0..80
  auto second = make<Image>(stage(), half);
  second->x = 40;  // -40..120, opaque from 40
  second->y = 80;  // 40..120
  const auto frame = drawFrame();
  EXPECT_EQ(renderer_->opaquePartCount(), 2);
  EXPECT_THAT(at(frame, 60, 60), IsRgb(255, 255, 255));   // the second's white over the first's green
  EXPECT_THAT(at(frame, 60, 20), IsRgb(0, 128, 0));       // the first's green alone, over black
  EXPECT_THAT(at(frame, 140, 60), IsRgb(255, 255, 255));  // the first's white, nothing over it
  EXPECT_THAT(at(frame, 20, 100), IsRgb(0, 128, 0));      // the second's green over black
}

TEST_F(SdlRendererOpaqueTest, SmallOrTurnedPicturesAreBlendedWhole) {
  auto small = addPicture("small.png", solid(40, 40, {255, 255, 255, 255}));
  auto big = addPicture("big.png", solid(100, 100, {255, 255, 255, 255}));
  auto a = make<Image>(stage(), small);
  a->x = 40;
  a->y = 40;
  auto b = make<Image>(stage(), big);
  b->x = 130;
  b->y = 80;
  b->rotation = 10;
  const auto frame = drawFrame();
  EXPECT_EQ(renderer_->opaquePartCount(), 0);
  EXPECT_THAT(at(frame, 40, 40), IsRgb(255, 255, 255));
  EXPECT_THAT(at(frame, 130, 80), IsRgb(255, 255, 255));
}

}  // namespace
}  // namespace hv
