/*
 * Builds small scenes on an offscreen stage, draws them through the SDL renderer and compares
 * pixels of the finished frame with values worked out by hand. Scene objects are changed in place
 * between calls to drawFrame, so a later frame shows whether the renderer picked the change up.
 * Positions name an object's centre and y grows downwards, which is what the sample points are
 * derived from. Samples usually sit a few pixels inside or outside an edge, so a box that is
 * shifted or wrongly sized fails. The capture tests also go through the runtime's update and draw
 * steps, whose order they depend on.
 */
#include "platform/sdl/sdl_renderer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "offscreen_fixture.h"
#include "platform/particles/particle_emitter.h"

namespace hv {
namespace {
using testing::at;
using testing::IsRgb;
using testing::OffscreenTest;
using testing::Rgba;
using testing::solid;

// GoogleTest constructs a new fixture object for each test, so objects placed on the stage through
// one fixture are not carried over in its members to the next test.
class SdlRendererTest : public OffscreenTest {};

TEST_F(SdlRendererTest, RectFillsItsBoxAndNothingElse) {
  auto rect = display().rect(stage(), 60, 50, 40, 20);  // centred: 40..80 x 40..60
  rect->fill = {1, 0, 0, 1};
  const auto frame = drawFrame();
  ASSERT_EQ(frame.width, int(kWidth));
  ASSERT_EQ(frame.height, int(kHeight));
  EXPECT_THAT(at(frame, 60, 50), IsRgb(255, 0, 0));
  EXPECT_THAT(at(frame, 42, 42), IsRgb(255, 0, 0));
  // The two samples lie 4 pixels outside: x 36 against the left edge at 40, y 64 against the
  // bottom edge at 60.
  EXPECT_THAT(at(frame, 36, 50), IsRgb(0, 0, 0));
  EXPECT_THAT(at(frame, 60, 64), IsRgb(0, 0, 0));
  EXPECT_THAT(at(frame, 150, 120), IsRgb(0, 0, 0));
}

TEST_F(SdlRendererTest, AlphaBlendsOverWhatIsBelow) {
  auto below = display().rect(stage(), 100, 80, 200, 160);
  below->fill = {0, 0, 1, 1};
  // White at half alpha over blue: red and green become 0.5 * 255, rounded to 128, and blue stays
  // 255 because both layers have it full.
  auto half = display().rect(stage(), 100, 80, 50, 50);
  half->fill = {1, 1, 1, 1};
  half->alpha = 0.5f;
  auto group = display().group(stage());
  group->alpha = 0.5f;
  // The rect keeps its own alpha of 1, so the half blend at (30, 30) can come only from the group.
  auto quarter = display().rect(group.get(), 30, 30, 20, 20);
  quarter->fill = {1, 0, 0, 1};
  const auto frame = drawFrame();
  EXPECT_THAT(at(frame, 100, 80), IsRgb(128, 128, 255));
  // Group alpha multiplies into its children's.
  EXPECT_THAT(at(frame, 30, 30), IsRgb(128, 0, 128));
  EXPECT_THAT(at(frame, 180, 150), IsRgb(0, 0, 255));
}

TEST_F(SdlRendererTest, RotatedImageTurnsItsCorners) {
  // 60x20 picture, green; turned 90 degrees about its centre it covers 20x60 instead.
  auto source = addPicture("bar.png", solid(60, 20, {0, 255, 0, 255}));
  auto bar = make<Image>(stage(), source);
  bar->x = 100;
  bar->y = 80;
  auto frame = drawFrame();
  // Unturned, the bar covers 70..130 x 70..90. Turned, it covers 90..110 x 50..110. So (75, 80) is
  // inside only before the turn, and (100, 60) only after it.
  EXPECT_THAT(at(frame, 75, 80), IsRgb(0, 255, 0));
  EXPECT_THAT(at(frame, 100, 60), IsRgb(0, 0, 0));
  bar->rotation = 90;
  frame = drawFrame();
  EXPECT_THAT(at(frame, 75, 80), IsRgb(0, 0, 0));
  EXPECT_THAT(at(frame, 100, 60), IsRgb(0, 255, 0));
  // Close to a corner of the turned bar, 5 pixels from its right and bottom edges, so a bar turned
  // about some other point would miss it.
  EXPECT_THAT(at(frame, 105, 105), IsRgb(0, 255, 0));
}

// Art stored at the scale it is drawn at: a 20 x 20 frame laid out at 40 x 40 fills the 40 x 40
// box, its own halves where they belong, and nothing of the sheet beside it.
TEST_F(SdlRendererTest, AFrameStoredSmallerFillsTheSizeItIsLaidOutAt) {
  // The sheet is wider than the frame and blue beyond it: columns 20..43 must never show, and any
  // sampling past the frame's edge would bring that blue in.
  PixelBuffer sheetPixels = solid(44, 20, {0, 0, 255, 255});
  const PixelBuffer frame = solid(20, 20, {0, 255, 0, 255}, Rgba{255, 0, 0, 255});
  for (int y = 0; y < 20; ++y) {
    // Rows are copied one by one because the strides differ: 20 * 4 bytes in the frame, 44 * 4 in
    // the sheet. A single block copy would shear the picture.
    std::copy_n(frame.rgba.data() + y * 20 * 4, 20 * 4, sheetPixels.rgba.data() + y * 44 * 4);
  }
  const auto file = dir_ / "sheet.png";
  ASSERT_TRUE(writePng(sheetPixels, file));
  Sheet sheet;
  sheet.name = "small.png";
  sheet.image = file;
  // The x, y, w and h fields select pixels of the sheet, while width and height give the size laid
  // out on the stage, here twice as large.
  sheet.frames["small"] = {.x = 0, .y = 0, .w = 20, .h = 20, .width = 40, .height = 40};
  resources_.addSheet(sheet);
  auto image = make<Image>(stage(), resources_.frame("small.png", "small"));
  image->x = 100;
  image->y = 80;
  const auto drawn = drawFrame();
  // Centred on (100, 80) at 40 x 40, the image covers 80..120 x 60..100, red left of x = 100 and
  // green right of it. If the stored 20 x 20 were used as the drawn size, these corner samples
  // would be black.
  EXPECT_THAT(at(drawn, 82, 62), IsRgb(255, 0, 0));
  EXPECT_THAT(at(drawn, 98, 98), IsRgb(255, 0, 0));
  EXPECT_THAT(at(drawn, 102, 62), IsRgb(0, 255, 0));
  EXPECT_THAT(at(drawn, 117, 97), IsRgb(0, 255, 0));
  EXPECT_THAT(at(drawn, 122, 80), IsRgb(0, 0, 0));
  EXPECT_THAT(at(drawn, 78, 80), IsRgb(0, 0, 0));
  EXPECT_THAT(at(drawn, 100, 102), IsRgb(0, 0, 0));
}

TEST_F(SdlRendererTest, MaskHidesWhereItIsBlackAndOutsideItself) {
  // Masking depends on the render driver, so a driver without it skips the test instead of failing
  // it.
  if (!renderer_->supportsMasks()) GTEST_SKIP() << renderer_->driverName() << " cannot mask";
  auto source = addPicture("square.png", solid(80, 80, {255, 255, 0, 255}));
  // Left half white (shows), right half black (hides); 40x40, so the picture's rim lies outside.
  auto maskSource = addPicture("mask.png", solid(40, 40, {0, 0, 0, 255}, Rgba{255, 255, 255, 255}));
  auto square = make<Image>(stage(), source);
  square->x = 100;
  square->y = 80;
  // The mask starts centred on the picture: it covers 80..120 x 60..100 of a square covering
  // 60..140 x 40..120, and its white half is 80..100.
  square->mask = std::make_shared<ImageMask>(maskSource);
  auto frame = drawFrame();
  EXPECT_THAT(at(frame, 90, 80), IsRgb(255, 255, 0));  // white part of the mask
  EXPECT_THAT(at(frame, 110, 80), IsRgb(0, 0, 0));     // black part
  EXPECT_THAT(at(frame, 70, 80), IsRgb(0, 0, 0));      // picture, but outside the mask
  // The mask moves with maskX and scales with maskScaleX.
  square->maskX = 20;
  // Stretched about its centre, the mask is 60 high and reaches from y = 50 to 110. The sample at
  // y = 108 would be hidden at the unscaled height, which ends at 100.
  square->maskScaleY = 1.5f;
  frame = drawFrame();
  EXPECT_THAT(at(frame, 110, 80), IsRgb(255, 255, 0));
  EXPECT_THAT(at(frame, 90, 80), IsRgb(0, 0, 0));
  EXPECT_THAT(at(frame, 110, 108), IsRgb(255, 255, 0));
}

TEST_F(SdlRendererTest, FillEffectsChangeThePicture) {
  // Desaturate at 0.5 goes halfway to the luma: (200 + 123.1) / 2 = 161.6, expected as 162.
  // Exposure 1 doubles each channel, and 400 is held at 255.
  struct Case {
    FillEffect effect;
    Rgba expected;
  };
  // Colour 200,100,40: luma 0.299*200 + 0.587*100 + 0.114*40 = 123.1
  const Case cases[] = {
      {{.kind = FillEffect::Kind::None}, {200, 100, 40, 255}},
      {{.kind = FillEffect::Kind::Greyscale}, {123, 123, 123, 255}},
      {{.kind = FillEffect::Kind::Desaturate, .intensity = 0.5f}, {162, 112, 82, 255}},
      {{.kind = FillEffect::Kind::Exposure, .exposure = 1}, {255, 200, 80, 255}},
  };
  auto source = addPicture("tile.png", solid(20, 20, {200, 100, 40, 255}));
  auto tile = make<Image>(stage(), source);
  tile->x = 50;
  tile->y = 50;
  // One tile goes through all the cases, so an effect left over from the previous case, or a
  // picture cached without regard to its effect, would show up here.
  for (const auto& c : cases) {
    tile->fillEffect = c.effect;
    const auto frame = drawFrame();
    EXPECT_THAT(at(frame, 50, 50), IsRgb(c.expected.r, c.expected.g, c.expected.b)) << int(c.effect.kind);
  }
}

TEST_F(SdlRendererTest, TintAndPlaceholder) {
  auto source = addPicture("white.png", solid(20, 20, {255, 255, 255, 255}));
  auto tinted = make<Image>(stage(), source);
  tinted->x = 30;
  tinted->y = 30;
  // The tint multiplies the picture's colour per channel, so white loses its red and keeps green
  // and blue.
  tinted->color = {0, 1, 1, 1};
  // The name matches no frame. The image still draws, as a 64x64 box centred on (120, 80), so its
  // top left corner is (88, 48) and the offsets 4 and 12 hit the middles of the first two cells.
  auto missing = display().image(stage(), "no_such_frame");
  missing->x = 120;
  missing->y = 80;
  const auto frame = drawFrame();
  EXPECT_THAT(at(frame, 30, 30), IsRgb(0, 255, 255));
  // The placeholder is a magenta and black checker of 8x8 cells over its 64x64 box.
  EXPECT_THAT(at(frame, 88 + 4, 48 + 4), IsRgb(255, 0, 255));
  EXPECT_THAT(at(frame, 88 + 12, 48 + 4), IsRgb(0, 0, 0));
}

TEST_F(SdlRendererTest, TextDrawsLettersInsideItsBox) {
  auto text = display().text(stage(), {.text = "HHHH", .font = "no such family", .fontSize = 30});
  text->x = 100;
  text->y = 80;
  text->color = {1, 1, 1, 1};
  // Stops early if the text measured as nearly nothing, as the pixel counts below would then say
  // little about the drawing.
  ASSERT_GT(text->width(), 30);
  const auto frame = drawFrame();
  const Bounds box = text->contentBounds();
  int lit = 0, litOutside = 0;
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      // Half brightness is the threshold, so faint antialiased edge pixels count neither as lit
      // nor as spilling outside the box.
      if (at(frame, x, y).r < 128) continue;
      (box.contains({float(x), float(y)}) ? lit : litOutside)++;
    }
  }
  EXPECT_GT(lit, 100);
  EXPECT_EQ(litOutside, 0);
}

// A text that changes every frame (a score counting up) makes a texture a frame: the least
// recently drawn go once they hold too much, and the one on screen still shows.
TEST_F(SdlRendererTest, ATextChangingEveryFrameKeepsABoundedNumberOfTextures) {
  auto text = display().text(stage(), {.text = "0", .font = "no such family", .fontSize = 60});
  text->x = 100;
  text->y = 80;
  text->color = {1, 1, 1, 1};
  // Textures that exist before the loop are subtracted later, so the bounds apply to what the
  // changing text adds.
  const int before = renderer_->cachedTextureCount();
  PixelBuffer frame;
  for (int i = 0; i < 400; ++i) {
    // The numbers run from 100000 to 102793, always six digits and never repeated, so each frame
    // needs a new picture of about the same size.
    text->setText("score " + std::to_string(100000 + i * 7));
    frame = drawFrame();
  }
  // Each picture of "score 1nnnnn" at 60 px is some 300 x 70 pixels, 80 KB: 4 MB is about 50.
  const int kept = renderer_->cachedTextureCount() - before;
  // The lower bound shows that textures are kept at all, the upper one that old ones are freed:
  // without that, 400 would remain.
  EXPECT_GT(kept, 10);
  EXPECT_LT(kept, 100);
  int lit = 0;
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) lit += at(frame, x, y).r > 128;
  }
  EXPECT_GT(lit, 100);
}

TEST_F(SdlRendererTest, ClipChildrenCutsAtTheClipBox) {
  auto window = display().group(stage());
  window->x = 100;
  window->y = 80;
  window->clipChildren = true;
  // The clip box is in the group's own coordinates. With the group at (100, 80) it covers 80..120
  // x 60..100 of the stage.
  window->clipBox = {-20, -20, 20, 20};
  // The child covers 40..160 x 20..140, so both black samples lie inside the child and are dark
  // only because of the clip.
  auto wide = display().rect(window.get(), 0, 0, 120, 120);
  wide->fill = {1, 1, 1, 1};
  const auto frame = drawFrame();
  EXPECT_THAT(at(frame, 100, 80), IsRgb(255, 255, 255));
  EXPECT_THAT(at(frame, 118, 62), IsRgb(255, 255, 255));
  EXPECT_THAT(at(frame, 125, 80), IsRgb(0, 0, 0));
  EXPECT_THAT(at(frame, 100, 55), IsRgb(0, 0, 0));
}

TEST_F(SdlRendererTest, AddBlendBrightens) {
  auto base = display().rect(stage(), 100, 80, 200, 160);
  base->fill = Color::rgb255(100, 0, 0);
  auto glow = display().rect(stage(), 100, 80, 40, 40);
  glow->fill = Color::rgb255(100, 100, 0);
  // Channels are summed: red 100 + 100 = 200, green 0 + 100 = 100. Normal blending would leave red
  // at 100.
  glow->blendMode = BlendMode::Add;
  const auto frame = drawFrame();
  EXPECT_THAT(at(frame, 100, 80), IsRgb(200, 100, 0));
}

TEST_F(SdlRendererTest, CaptureOfAGroupHasItsBoundsAndPixels) {
  auto group = display().group(stage());
  group->x = 50;
  group->y = 40;
  auto red = display().rect(group.get(), 0, 0, 30, 20);  // -15..15 x -10..10
  red->fill = {1, 0, 0, 1};
  auto blue = display().rect(group.get(), 25, 0, 20, 20);  // 15..35 x -10..10
  blue->fill = {0, 0, 1, 1};
  // The two rects meet at x = 15 and together span -15..35 x -10..10, hence a picture of 50 x 20.
  // Its columns 0..29 are red and 30..49 blue.
  const auto captured = renderer_->capture(*group, group->contentBounds());
  ASSERT_TRUE(captured);
  const auto picture = renderer_->readCapture(*captured);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 50);
  EXPECT_EQ(picture->height, 20);
  EXPECT_THAT(at(*picture, 5, 10), IsRgb(255, 0, 0));
  EXPECT_EQ(at(*picture, 5, 10).a, 255);
  EXPECT_THAT(at(*picture, 45, 10), IsRgb(0, 0, 255));

  // Shown through Display::capture, the copy lands where the group is.
  auto copy = display().capture(stage(), *group);
  // With the original hidden, the colours in the next frame can come only from the copy. It covers
  // 35..85 x 30..50, and changes from red to blue at x = 65.
  group->isVisible = false;
  const auto frame = drawFrame();
  EXPECT_THAT(at(frame, 40, 40), IsRgb(255, 0, 0));
  EXPECT_THAT(at(frame, 80, 40), IsRgb(0, 0, 255));
}

TEST_F(SdlRendererTest, ACaptureAskedForInTheUpdateIsTakenAsTheFrameIsDrawn) {
  auto group = display().group(stage());
  group->x = 50;
  group->y = 40;
  auto red = display().rect(group.get(), 0, 0, 30, 20);
  red->fill = {1, 0, 0, 1};
  auto gone = display().group(stage());
  display().rect(gone.get(), 0, 0, 10, 10);
  std::shared_ptr<Image> still;
  int delivered = 0;
  // The callback receives ownership of the picture. Both requests share one counter, so a delivery
  // for the removed group would make it 2.
  display().captureWhenDrawn(group, [&](std::shared_ptr<Image> picture) {
    still = std::move(picture);
    ++delivered;
  });
  display().captureWhenDrawn(gone, [&](std::shared_ptr<Image>) { ++delivered; });
  // The group leaves the stage and the test drops its own reference before any frame is drawn,
  // while its request is still pending.
  gone->removeSelf();
  gone.reset();
  runtime_->update();
  EXPECT_EQ(delivered, 0) << "the update does not take the picture";
  // Changed after the request but before the frame: the picture is of the frame as drawn.
  red->fill = {0, 0, 1, 1};
  runtime_->draw();
  ASSERT_EQ(delivered, 1) << "one picture; the object that went is not taken";
  ASSERT_TRUE(still);
  // The delivered image belongs to no group. It is up to the receiver to insert it, or it does not
  // show.
  EXPECT_EQ(still->parent(), nullptr);
  stage()->insert(still);
  group->isVisible = false;
  const auto frame = drawFrame();
  EXPECT_THAT(at(frame, 40, 40), IsRgb(0, 0, 255));
}

TEST_F(SdlRendererTest, CaptureDrawsAsItsReadBackCopyWould) {
  // The capture stays a premultiplied texture; a copy of its pixels read back and made straight is
  // how it was drawn before. Both must give the same frame, whatever the image's settings.
  struct Case {
    const char* name;
    float alpha;
    Color tint;
    BlendMode blend;
    FillEffect effect;
    int tolerance;  // translucent pixels round differently by one step at most
  };
  const Case cases[] = {
      {"plain", 1, {1, 1, 1, 1}, BlendMode::Normal, {}, 0},
      {"half alpha, tinted", 0.5f, {1, 0.5f, 0.25f, 0.8f}, BlendMode::Normal, {}, 1},
      {"add", 0.7f, {1, 1, 1, 1}, BlendMode::Add, {}, 1},
      {"multiply", 1, {1, 1, 1, 1}, BlendMode::Multiply, {}, 1},
      {"greyscale", 1, {1, 1, 1, 1}, BlendMode::Normal, {.kind = FillEffect::Kind::Greyscale}, 1},
      {"brighter",
       1,
       {1, 1, 1, 1},
       BlendMode::Normal,
       {.kind = FillEffect::Kind::Exposure, .exposure = 1},
       1},
      {"darker", 1, {1, 1, 1, 1}, BlendMode::Normal, {.kind = FillEffect::Kind::Exposure, .exposure = -1}, 1},
  };
  // A coloured ground matters: over black, a mistake in how translucent pixels let the background
  // through could go unnoticed.
  auto ground = display().rect(stage(), 100, 80, 200, 160);
  ground->fill = {0.2f, 0.6f, 0.4f, 1};
  auto group = display().group(stage());
  auto red = display().rect(group.get(), 60, 60, 60, 40);
  red->fill = {1, 0, 0, 1};
  auto blue = display().rect(group.get(), 90, 80, 60, 60);
  // Over the red rect this gives an opaque (128, 0, 128), beside it a half transparent blue, so
  // the capture holds both solid and translucent pixels.
  blue->fill = {0, 0, 1, 0.5f};
  auto dot = display().circle(group.get(), 140, 100, 20);
  dot->fill = {1, 1, 0, 0.3f};
  auto texture = display().capture(stage(), *group);
  if (renderer_->supportsMasks()) {
    // An empty pixel buffer means the picture lives in a texture, which is why its pixels must be
    // fetched through readCapture.
    EXPECT_TRUE(texture->source().pixels->rgba.empty()) << "not kept as a texture";
  }
  const auto pixels = renderer_->readCapture(*texture->source().pixels);
  ASSERT_TRUE(pixels);
  ImageSource copySource = texture->source();
  // Only the pixels are replaced in the copied source, so size and layout stay equal and the two
  // images differ just in where their pixels come from.
  copySource.pixels = std::make_shared<PixelBuffer>(*pixels);
  auto copy = make<Image>(stage(), copySource);
  copy->x = texture->x;
  copy->y = texture->y;
  group->isVisible = false;
  for (const Case& c : cases) {
    for (Image* image : {texture.get(), copy.get()}) {
      image->alpha = c.alpha;
      image->color = c.tint;
      image->blendMode = c.blend;
      image->fillEffect = c.effect;
    }
    // One of the two is shown at a time, over the same ground, so each frame holds one version of
    // the capture.
    copy->isVisible = false;
    texture->isVisible = true;
    const auto fromTexture = drawFrame();
    texture->isVisible = false;
    copy->isVisible = true;
    const auto fromCopy = drawFrame();
    ASSERT_EQ(fromTexture.rgba.size(), fromCopy.rgba.size());
    int worst = 0;
    // Every byte of the frame is compared, not a few samples, and the largest difference decides.
    for (std::size_t i = 0; i < fromCopy.rgba.size(); ++i)
      worst = std::max(worst, std::abs(int(fromTexture.rgba[i]) - int(fromCopy.rgba[i])));
    EXPECT_LE(worst, c.tolerance) << c.name;
  }
}

TEST_F(SdlRendererTest, CaptureKeepsOnlyWhatShowsOnScreen) {
  // A group that reaches far above the screen, like a tall board's scenery.
  auto group = display().group(stage());
  auto green = display().rect(group.get(), 30, -500, 20, 1100);  // 20..40 x -1050..50
  green->fill = {0, 1, 0, 1};
  auto copy = display().capture(stage(), *group);
  // Of the rect's 1100 rows only y = 0..50 is on the stage, so the copy is 50 high. Its width
  // stays 20, as it fits completely.
  EXPECT_FLOAT_EQ(copy->width(), 20);
  EXPECT_FLOAT_EQ(copy->height(), 50);
  group->isVisible = false;
  const auto frame = drawFrame();
  EXPECT_THAT(at(frame, 30, 25), IsRgb(0, 255, 0));
  EXPECT_THAT(at(frame, 30, 55), ::testing::Not(IsRgb(0, 255, 0)));
}

TEST_F(SdlRendererTest, ParticlesDrawInTheEmittersSpace) {
  // A subclass fills the particle list directly, which gives one particle at a known place instead
  // of emitted ones.
  struct Sparks : ParticleEmitter {
    Sparks() {
      Particle p;
      p.x = 20;
      p.y = 0;
      p.size = 10;
      p.color = {1, 1, 1, 1};
      particles_.push_back(p);
    }
  };
  auto sparks = std::make_shared<Sparks>();
  stage()->insert(sparks);
  sparks->x = 100;
  sparks->y = 80;
  sparks->rotation = 90;  // the particle at local (20, 0) shows at (100, 100)
  const auto frame = drawFrame();
  EXPECT_GT(at(frame, 100, 100).r, 100);
  // Without the rotation, the particle would be here, at 100 + 20.
  EXPECT_THAT(at(frame, 120, 80), IsRgb(0, 0, 0));
}

TEST_F(SdlRendererTest, ScreenshotWritesTheFrameAsPng) {
  auto rect = display().rect(stage(), 100, 80, 20, 20);
  rect->fill = {0, 1, 0, 1};
  const auto frame = drawFrame();
  const auto file = dir_ / "shot.png";
  ASSERT_TRUE(writePng(frame, file));
  // Reads the size back from the written file, so the check covers what reached the disk.
  const auto size = pngSize(file);
  ASSERT_TRUE(size);
  EXPECT_EQ(size->width, kWidth);
  EXPECT_EQ(size->height, kHeight);
}

}  // namespace
}  // namespace hv
