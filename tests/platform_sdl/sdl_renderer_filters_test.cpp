// Fill effects drawn the cheap way (exposure as colour modulation, filtered regions read back from
// the picture's texture) show what the filter applied to the pixels on the CPU shows.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "offscreen_fixture.h"
#include "platform/display/image.h"
#include "platform/display/resources.h"
#include "platform/sdl/pixel_filters.h"
#include "platform/sdl/sdl_picture_loader.h"
#include "ui/sprite_sheets.h"

namespace hv {
namespace {
using testing::at;
using testing::IsRgb;
using testing::OffscreenTest;
using testing::Rgba;
using testing::solid;

int worstDifference(const PixelBuffer& a, const PixelBuffer& b) {
  int worst = 0;
  for (std::size_t i = 0; i + 3 < a.rgba.size() && i + 3 < b.rgba.size(); i += 4) {
    for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])));
  }
  return worst;
}

std::shared_ptr<PixelBuffer> filtered(const PixelBuffer& p, const FillEffect& effect) {
  auto out = std::make_shared<PixelBuffer>(p);
  pixels::applyFillEffect(out->rgba.data(), std::size_t(p.width) * std::size_t(p.height), effect);
  return out;
}

ImageSource ofPixels(std::shared_ptr<const PixelBuffer> p) {
  ImageSource s;
  s.kind = ImageSource::Kind::Pixels;
  s.width = float(p->width);
  s.height = float(p->height);
  s.pixels = std::move(p);
  return s;
}

class SdlRendererFiltersTest : public OffscreenTest {};

TEST_F(SdlRendererFiltersTest, ExposureDrawsWhatTheFilterMakes) {
  // Opaque on the left (where brightening saturates), half transparent on the right, over a blue
  // ground. Where a brightened colour passes 255 the two agree only on opaque pixels: the added
  // copy saturates after blending, the filter before.
  const PixelBuffer picture = solid(60, 40, {70, 110, 40, 128}, Rgba{200, 100, 40, 255});
  display().rect(stage(), kWidth / 2, kHeight / 2, kWidth, kHeight)->fill = {0.2f, 0.4f, 0.8f, 1};
  auto source = addPicture("tile.png", picture);
  for (const float exposure : {-1.5f, -0.4f, 0.3f, 0.8f, 1.2f}) {
    SCOPED_TRACE(exposure);
    const FillEffect effect{.kind = FillEffect::Kind::Exposure, .exposure = exposure};
    auto drawn = make<Image>(stage(), source);
    drawn->x = 70;
    drawn->y = 80;
    drawn->fillEffect = effect;
    const PixelBuffer cheap = drawFrame();
    drawn->removeSelf();
    auto reference = make<Image>(stage(), ofPixels(filtered(picture, effect)));
    reference->x = 70;
    reference->y = 80;
    const PixelBuffer expected = drawFrame();
    reference->removeSelf();
    EXPECT_LE(worstDifference(cheap, expected), 3);
  }
}

// A greyed frame of a sheet is cut from the sheet's texture, so the sheet need not stay decoded.
TEST_F(SdlRendererFiltersTest, AFilteredRegionIsCutFromTheTexture) {
  PixelBuffer sheet = solid(64, 32, {40, 200, 90, 255}, Rgba{220, 60, 30, 255});
  ImageSource region = addPicture("sheet.png", sheet);
  region.kind = ImageSource::Kind::SheetFrame;
  region.srcX = 16;  // straddles the two colours
  region.srcW = 32;
  region.srcH = 32;
  region.width = region.height = 32;
  auto plain = make<Image>(stage(), region);
  plain->x = 50;
  plain->y = 50;
  auto grey = make<Image>(stage(), region);
  grey->x = 120;
  grey->y = 50;
  grey->fillEffect = {.kind = FillEffect::Kind::Greyscale};
  const PixelBuffer frame = drawFrame();
  // Luma of 220,60,30 is 104.4; of 40,200,90 is 139.6.
  EXPECT_THAT(at(frame, 40, 50), IsRgb(220, 60, 30));
  EXPECT_THAT(at(frame, 60, 50), IsRgb(40, 200, 90));
  EXPECT_THAT(at(frame, 110, 50), IsRgb(104, 104, 104));
  EXPECT_THAT(at(frame, 130, 50), IsRgb(140, 140, 140));
  EXPECT_THAT(at(frame, 138, 50), IsRgb(0, 0, 0));  // past the region's right edge
}

// The game's sheet decoded ahead, before there is a renderer, is the one the renderer draws from.
TEST_F(SdlRendererFiltersTest, ASheetDecodedAheadIsDrawn) {
  const auto file = dir_ / "sheet.png";
  ASSERT_TRUE(writePng(solid(64, 32, {40, 200, 90, 255}, Rgba{220, 60, 30, 255}), file));
  resources_.addSheet(
      {.name = std::string(gameSprites), .image = file, .frames = {{"right", {32, 0, 32, 32}}}});
  auto sheets = SdlRenderer::decodeSheetsAhead(resources_, menuSheets());
  runtime_->setRenderer(nullptr);
  renderer_ = std::make_unique<SdlRenderer>(window_->renderer(), Size{kWidth, kHeight}, resources_, sheets);
  runtime_->setRenderer(renderer_.get());
  auto right = display().sheetImage(stage(), gameSprites, "right");
  right->x = 50;
  right->y = 50;
  const PixelBuffer frame = drawFrame();
  EXPECT_FALSE(renderer_->preparingSheets());
  EXPECT_THAT(at(frame, 50, 50), IsRgb(40, 200, 90));
}

}  // namespace
}  // namespace hv
