// The cheap ways of masking (a clip for plain rectangles, one scratch target for other upright
// masks) draw the same pixels as the general two-target cut.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "offscreen_fixture.h"
#include "platform/display/image.h"
#include "platform/display/shapes.h"

namespace hv {
namespace {
using testing::OffscreenTest;
using testing::Rgba;
using testing::solid;

// A white rectangle with a black rim of `rim` pixels: the shape of the progress bar's mask.
PixelBuffer framedWhite(int w, int h, int rim) {
  PixelBuffer p = solid(w, h, {0, 0, 0, 255});
  for (int y = rim; y < h - rim; ++y) {
    for (int x = rim; x < w - rim; ++x) {
      std::uint8_t* q = p.rgba.data() + (std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4;
      q[0] = q[1] = q[2] = 255;
    }
  }
  return p;
}

// Black at the left to white at the right, opaque.
PixelBuffer gradient(int w, int h) {
  PixelBuffer p = solid(w, h, {0, 0, 0, 255});
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      std::uint8_t* q = p.rgba.data() + (std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4;
      q[0] = q[1] = q[2] = std::uint8_t(x * 255 / (w - 1));
    }
  }
  return p;
}

struct Difference {
  int pixels = 0;  // pixels off by more than the tolerance on some channel
  int worst = 0;
};

Difference compare(const PixelBuffer& a, const PixelBuffer& b, int tolerance) {
  Difference d;
  for (std::size_t i = 0; i + 3 < a.rgba.size() && i + 3 < b.rgba.size(); i += 4) {
    int off = 0;
    for (int c = 0; c < 3; ++c) off = std::max(off, std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])));
    d.worst = std::max(d.worst, off);
    if (off > tolerance) ++d.pixels;
  }
  return d;
}

class SdlRendererMasksTest : public OffscreenTest {
 protected:
  // The frame drawn the cheap way and through the general cut.
  std::pair<PixelBuffer, PixelBuffer> bothWays() {
    renderer_->useGeneralMasks(false);
    PixelBuffer cheap = drawFrame();
    renderer_->useGeneralMasks(true);
    PixelBuffer general = drawFrame();
    renderer_->useGeneralMasks(false);
    return {cheap, general};
  }
};

TEST_F(SdlRendererMasksTest, CheapMasksDrawWhatTheGeneralCutDraws) {
  if (!renderer_->supportsMasks()) GTEST_SKIP() << renderer_->driverName() << " cannot mask";
  struct Case {
    std::string name;
    PixelBuffer mask;
    float maskX;
    float scale;
    bool group;  // two overlapping half-transparent pictures in a faded group, not one picture
    int allowedPixels;
  };
  const Case cases[] = {
      {"plain rectangle, on whole pixels", framedWhite(44, 34, 2), 6, 1, false, 0},
      // The cut blurs a rectangle's edge when the mask is magnified or lands between pixels, the
      // clip does not: only the pixels along the edge may differ.
      {"plain rectangle, scaled", framedWhite(44, 34, 2), -4, 2, true, 2 * (80 + 60) + 4},
      {"plain rectangle, between pixels", framedWhite(44, 34, 2), 6.3f, 1, false, 2 * (40 + 30) + 4},
      {"soft mask", gradient(60, 50), 3, 1, false, 0},
      {"soft mask over a group", gradient(60, 50), -5, 1.5f, true, 0},
  };
  display().rect(stage(), kWidth / 2, kHeight / 2, kWidth, kHeight)->fill = {0.2f, 0.4f, 0.8f, 1};
  auto red = addPicture("red.png", solid(70, 60, {255, 40, 40, 255}));
  auto green = addPicture("green.png", solid(50, 50, {40, 255, 40, 160}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto maskSource = addPicture(c.name + ".png", c.mask);
    std::shared_ptr<DisplayObject> masked;
    if (c.group) {
      auto group = make<Group>(stage());
      make<Image>(group.get(), red)->alpha = 0.8f;
      auto top = make<Image>(group.get(), green);
      top->x = 15;
      top->y = 10;
      group->alpha = 0.7f;
      masked = group;
    } else {
      masked = make<Image>(stage(), red);
    }
    masked->x = 100;
    masked->y = 80;
    masked->mask = std::make_shared<ImageMask>(maskSource);
    masked->maskX = c.maskX;
    masked->maskScaleX = masked->maskScaleY = c.scale;
    const auto [cheap, general] = bothWays();
    const Difference d = compare(cheap, general, 3);
    EXPECT_LE(d.pixels, c.allowedPixels) << "worst channel difference " << d.worst;
    masked->removeSelf();
  }
}

// A mask's picture file that is no texture is read from the file rather than drawn and read back
// in the middle of the frame; one already drawn as a picture is read back from its texture. Both
// mask alike.
TEST_F(SdlRendererMasksTest, AMaskReadFromItsFileMasksAsOneReadBackFromItsTexture) {
  if (!renderer_->supportsMasks()) GTEST_SKIP() << renderer_->driverName() << " cannot mask";
  display().rect(stage(), kWidth / 2, kHeight / 2, kWidth, kHeight)->fill = {0.2f, 0.4f, 0.8f, 1};
  auto red = addPicture("red.png", solid(70, 60, {255, 40, 40, 255}));
  // The mask is a region of its file: white at the file's left, then black to white.
  PixelBuffer wide = gradient(90, 50);
  for (int y = 0; y < 50; ++y) {
    for (int x = 0; x < 90; ++x) {
      std::uint8_t* q = wide.rgba.data() + (std::size_t(y) * 90 + std::size_t(x)) * 4;
      q[0] = q[1] = q[2] = x < 20 ? 255 : std::uint8_t((x - 20) * 255 / 69);
    }
  }
  const auto fromFile = [&](const std::string& name) {
    ImageSource source = addPicture(name, wide);
    source.srcX = 20;
    source.srcW = 60;
    source.srcH = 50;
    return source;
  };
  const ImageSource unseen = fromFile("unseen.png"), drawn = fromFile("drawn.png");
  auto shown = make<Image>(stage(), resources_.image("drawn.png"));
  shown->x = 20;
  shown->y = 150;
  drawFrame();  // "drawn.png" is a texture now
  const auto maskedFrame = [&](const ImageSource& mask) {
    auto masked = make<Image>(stage(), red);
    masked->x = 100;
    masked->y = 80;
    masked->mask = std::make_shared<ImageMask>(mask);
    masked->maskX = 3;
    PixelBuffer frame = drawFrame();
    masked->removeSelf();
    return frame;
  };
  const PixelBuffer fileMasked = maskedFrame(unseen), textureMasked = maskedFrame(drawn);
  // The picture is cut by the region: hidden at the mask's left edge, shown at its right.
  EXPECT_LT(testing::at(fileMasked, 100 + 3 - 28, 80).r, 110);
  EXPECT_GT(testing::at(fileMasked, 100 + 3 + 28, 80).r, 170);
  const Difference d = compare(fileMasked, textureMasked, 2);
  EXPECT_EQ(d.pixels, 0) << "worst channel difference " << d.worst;
}

// A mask that stays put on a picture (a buried piece in the ground) is drawn from a copy made once
// the picture has shown it two frames running: the copy draws what the general cut draws, turned
// and faded with its object, and a mask that moves every frame leaves no copies behind.
TEST_F(SdlRendererMasksTest, AMaskThatStaysPutIsDrawnFromACopyThatShowsWhatTheCutShows) {
  if (!renderer_->supportsMasks()) GTEST_SKIP() << renderer_->driverName() << " cannot mask";
  display().rect(stage(), kWidth / 2, kHeight / 2, kWidth, kHeight)->fill = {0.2f, 0.4f, 0.8f, 1};
  auto picture = addPicture("half.png", solid(60, 50, {255, 40, 40, 255}, Rgba{40, 200, 40, 200}));
  auto maskSource = addPicture("soft.png", gradient(40, 30));
  // The picture masked itself, or as the one thing its group shows (a piece's art in its sprite
  // group, beside a hidden marker), placed, scaled and faded in the group.
  for (const bool inGroup : {false, true}) {
    SCOPED_TRACE(inGroup ? "a group showing one picture" : "a picture");
    std::shared_ptr<DisplayObject> masked;
    if (inGroup) {
      auto group = make<Group>(stage());
      make<Image>(group.get(), picture)->isVisible = false;
      auto image = make<Image>(group.get(), picture);
      image->x = 4;
      image->y = -3;
      image->xScale = image->yScale = 0.9f;
      image->alpha = 0.9f;
      image->color = {1, 0.8f, 0.9f, 1};
      masked = group;
    } else {
      auto image = make<Image>(stage(), picture);
      image->color = {1, 0.8f, 0.9f, 1};
      masked = image;
    }
    masked->x = 96;
    masked->y = 84;
    masked->alpha = 0.8f;
    masked->mask = std::make_shared<ImageMask>(maskSource);
    masked->maskScaleX = masked->maskScaleY = 1.5f;
    masked->maskY = 6;

    drawFrame();  // first sight: drawn the way without a copy
    EXPECT_EQ(renderer_->maskedPictureCount(), 0);
    const PixelBuffer copied = drawFrame();  // the second frame running makes the copy
    EXPECT_EQ(renderer_->maskedPictureCount(), 1);
    EXPECT_EQ(compare(drawFrame(), copied, 0).pixels, 0);
    EXPECT_EQ(renderer_->maskedPictureCount(), 1);
    const auto general = [&] {
      renderer_->useGeneralMasks(true);
      PixelBuffer frame = drawFrame();
      renderer_->useGeneralMasks(false);
      return frame;
    };
    // The copy is filtered once more when drawn: a pixel's channels may move by a few steps.
    Difference d = compare(copied, general(), 6);
    EXPECT_EQ(d.pixels, 0) << "worst channel difference " << d.worst;
    // Turned half a turn, the same copy serves.
    masked->rotation = 180;
    const PixelBuffer turned = drawFrame();
    EXPECT_EQ(renderer_->maskedPictureCount(), 1);
    d = compare(turned, general(), 6);
    EXPECT_EQ(d.pixels, 0) << "turned: worst channel difference " << d.worst;
    masked->rotation = 0;

    // Moving the mask every frame: no frame shows the same mask twice running, so nothing is
    // copied beyond the one made above, which goes once no frame has drawn it for a while.
    for (int frame = 0; frame < 200; ++frame) {
      masked->maskY = 7 + float(frame % 40) * 0.5f;
      drawFrame();
      EXPECT_LE(renderer_->maskedPictureCount(), 1) << "frame " << frame;
    }
    EXPECT_EQ(renderer_->maskedPictureCount(), 0);
    masked->removeSelf();
  }
}

// A frame goes straight into the window, cleared with the colour of the opaque rectangle under
// everything instead of drawing it; what readPixels() draws again into a target of content size
// (screenshots, tests), that rectangle included, shows the same pixels.
TEST_F(SdlRendererMasksTest, TheWindowShowsWhatReadPixelsReads) {
  display().rect(stage(), kWidth / 2, kHeight / 2, kWidth, kHeight)->fill = {0.2f, 0.4f, 0.8f, 1};
  auto red = addPicture("red.png", solid(70, 60, {255, 40, 40, 255}));
  auto faded = make<Image>(stage(), red);
  faded->x = 60;
  faded->y = 50;
  faded->alpha = 0.6f;
  faded->rotation = 20;
  auto clipped = display().group(stage());
  clipped->clipChildren = true;
  clipped->clipBox = {110, 90, 170, 140};
  display().rect(clipped.get(), 140, 115, 100, 100)->fill = {1, 1, 0, 0.8f};
  if (renderer_->supportsMasks()) {
    auto masked = make<Image>(stage(), red);
    masked->x = 150;
    masked->y = 40;
    masked->mask = std::make_shared<ImageMask>(addPicture("mask.png", gradient(60, 50)));
  }
  runtime_->advanceFrames(1);
  renderer_->draw(runtime_->stage());
  PixelBuffer window;
  window.width = int(kWidth);
  window.height = int(kHeight);
  window.rgba.resize(std::size_t(window.width) * std::size_t(window.height) * 4);
  ASSERT_EQ(SDL_RenderReadPixels(window_->renderer(), nullptr, SDL_PIXELFORMAT_RGBA32, window.rgba.data(),
                                 window.width * 4),
            0)
      << SDL_GetError();
  const auto read = renderer_->readPixels();
  ASSERT_TRUE(read.has_value());
  const Difference d = compare(window, *read, 3);
  EXPECT_EQ(d.pixels, 0) << "worst channel difference " << d.worst;
}

// In a window of half the content's size, the renderer's logical size scales the frame down: each
// window pixel shows the content around it.
TEST_F(SdlRendererMasksTest, AHalfSizeWindowShowsTheFrameScaledDown) {
  SDL_SetWindowSize(window_->window(), int(kWidth) / 2, int(kHeight) / 2);
  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(window_->renderer(), &outW, &outH);
  if (outW != int(kWidth) / 2) GTEST_SKIP() << "the offscreen driver keeps its surface at " << outW;
  display().rect(stage(), kWidth / 2, kHeight / 2, kWidth, kHeight)->fill = {0.2f, 0.4f, 0.8f, 1};
  display().rect(stage(), 50, 40, 60, 40)->fill = {1, 1, 0, 1};  // 20..80 x 20..60
  runtime_->advanceFrames(1);
  renderer_->draw(runtime_->stage());
  PixelBuffer window;
  window.width = outW;
  window.height = outH;
  window.rgba.resize(std::size_t(outW) * std::size_t(outH) * 4);
  ASSERT_EQ(SDL_RenderReadPixels(window_->renderer(), nullptr, SDL_PIXELFORMAT_RGBA32, window.rgba.data(),
                                 outW * 4),
            0);
  EXPECT_THAT(testing::at(window, 25, 20), testing::IsRgb(255, 255, 0));
  EXPECT_THAT(testing::at(window, 5, 20), testing::IsRgb(51, 102, 204));
  EXPECT_THAT(testing::at(window, 60, 60), testing::IsRgb(51, 102, 204));
}

}  // namespace
}  // namespace hv
