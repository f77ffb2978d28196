// Pieces of one texture are drawn together; the frame must look as if each were drawn alone.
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

class SdlRendererBatchingTest : public OffscreenTest {};

TEST_F(SdlRendererBatchingTest, AlternatingPicturesKeepTheirOrder) {
  // Red, green over it, red again shifted right: A B A must not become A A B.
  auto red = addPicture("red.png", solid(40, 40, {255, 0, 0, 255}));
  auto green = addPicture("green.png", solid(40, 40, {0, 255, 0, 255}));
  auto first = make<Image>(stage(), red);  // 80..120
  first->x = 100;
  first->y = 80;
  auto middle = make<Image>(stage(), green);  // 80..120
  middle->x = 100;
  middle->y = 80;
  auto last = make<Image>(stage(), red);  // 90..130
  last->x = 110;
  last->y = 80;
  const auto frame = drawFrame();
  EXPECT_THAT(at(frame, 85, 80), IsRgb(0, 255, 0));
  EXPECT_THAT(at(frame, 100, 80), IsRgb(255, 0, 0));
  EXPECT_THAT(at(frame, 125, 80), IsRgb(255, 0, 0));
}

TEST_F(SdlRendererBatchingTest, ClipAppliesOnlyToTheClippedGroup) {
  // One white picture tinted three ways: before, inside and after a group clipped to x < 100.
  auto white = addPicture("white.png", solid(200, 20, {255, 255, 255, 255}));
  auto before = make<Image>(stage(), white);
  before->x = 100;
  before->y = 30;
  before->color = {1, 0, 0, 1};
  auto clipped = display().group(stage());
  clipped->clipChildren = true;
  clipped->clipBox = {0, 0, 100, float(kHeight)};
  auto inside = make<Image>(clipped.get(), white);
  inside->x = 100;
  inside->y = 80;
  inside->color = {0, 1, 0, 1};
  auto after = make<Image>(stage(), white);
  after->x = 100;
  after->y = 130;
  after->color = {0, 0, 1, 1};
  const auto frame = drawFrame();
  EXPECT_THAT(at(frame, 150, 30), IsRgb(255, 0, 0));
  EXPECT_THAT(at(frame, 50, 80), IsRgb(0, 255, 0));
  EXPECT_THAT(at(frame, 150, 80), IsRgb(0, 0, 0));
  EXPECT_THAT(at(frame, 150, 130), IsRgb(0, 0, 255));
}

TEST_F(SdlRendererBatchingTest, BlendChangeOnOneTextureKeepsEachBlend) {
  // The same grey picture added, then laid normally at half alpha, then added again.
  auto grey = addPicture("grey.png", solid(40, 40, {100, 100, 100, 255}));
  auto added = make<Image>(stage(), grey);
  added->x = 100;
  added->y = 80;
  added->blendMode = BlendMode::Add;
  auto normal = make<Image>(stage(), grey);
  normal->x = 100;
  normal->y = 80;
  normal->color = {0, 1, 0, 1};
  normal->alpha = 0.5f;
  auto addedAgain = make<Image>(stage(), grey);
  addedAgain->x = 100;
  addedAgain->y = 80;
  addedAgain->blendMode = BlendMode::Add;
  const auto frame = drawFrame();
  // 100 grey, then half of (0,100,0) over it gives (50,100,50), then +100 grey.
  EXPECT_THAT(at(frame, 100, 80), IsRgb(150, 200, 150));
}

// A picture with empty margins, a soft blob off centre, and transparent pixels that still carry
// colour, as exported art often has.
PixelBuffer blobWithMargins() {
  PixelBuffer p = solid(50, 40, {255, 0, 255, 0});
  for (int y = 9; y < 34; ++y) {
    for (int x = 13; x < 31; ++x) {
      std::uint8_t* q = p.rgba.data() + (std::size_t(y) * 50 + std::size_t(x)) * 4;
      q[0] = std::uint8_t(x * 8);
      q[1] = std::uint8_t(255 - y * 6);
      q[2] = 90;
      q[3] = std::uint8_t(std::min(255, 60 + (x - 13) * 12 + (y - 9) * 3));
    }
  }
  return p;
}

TEST_F(SdlRendererBatchingTest, EmptyMarginsAreSkippedWithoutChangingThePicture) {
  // The file's quad shrinks to its visible part; the same pixels as a capture-like buffer are
  // drawn whole. Turned, scaled and faded, both frames must match.
  const PixelBuffer pixels = blobWithMargins();
  const ImageSource file = addPicture("blob.png", pixels);
  ImageSource whole;
  whole.kind = ImageSource::Kind::Pixels;
  whole.name = "blob";
  whole.width = 50;
  whole.height = 40;
  whole.pixels = std::make_shared<PixelBuffer>(pixels);

  for (const BlendMode mode : {BlendMode::Normal, BlendMode::Add}) {
    SCOPED_TRACE(int(mode));
    auto backdrop = display().rect(stage(), 100, 80, 200, 160);
    backdrop->fill = Color::rgb255(20, 60, 100);
    auto image = make<Image>(stage(), file);
    image->x = 97.3f;
    image->y = 81.6f;
    image->rotation = 33;
    image->xScale = 2.3f;
    image->yScale = 1.7f;
    image->alpha = 0.8f;
    image->blendMode = mode;
    const PixelBuffer trimmed = drawFrame();
    image->removeSelf();
    auto reference = make<Image>(stage(), whole);
    reference->x = image->x;
    reference->y = image->y;
    reference->rotation = image->rotation;
    reference->xScale = image->xScale;
    reference->yScale = image->yScale;
    reference->alpha = image->alpha;
    reference->blendMode = mode;
    const PixelBuffer expected = drawFrame();
    reference->removeSelf();
    backdrop->removeSelf();

    ASSERT_EQ(trimmed.rgba.size(), expected.rgba.size());
    int differing = 0, worst = 0, shown = 0;
    for (std::size_t i = 0; i < trimmed.rgba.size(); ++i) {
      const int d = std::abs(int(trimmed.rgba[i]) - int(expected.rgba[i]));
      differing += d > 0;
      worst = std::max(worst, d);
    }
    for (int y = 0; y < int(kHeight); ++y) {
      for (int x = 0; x < int(kWidth); ++x) shown += at(expected, x, y).r > 40;
    }
    EXPECT_GT(shown, 300) << "the blob should cover a good patch of the frame";
    EXPECT_LE(worst, 1) << differing << " channel values differ";
  }
}

}  // namespace
}  // namespace hv
