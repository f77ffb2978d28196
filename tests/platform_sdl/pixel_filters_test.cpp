/*
 * Runs the in-place RGBA filters on a few hand-made pixels and checks the bytes they leave, above
 * all what happens to alpha.
 */
#include "platform/sdl/pixel_filters.h"

#include <gtest/gtest.h>

#include <array>

namespace hv {
namespace {

TEST(PixelFiltersTest, LuminanceBecomesAlphaOfWhite) {
  // Opaque white, opaque black and half-transparent white: the new alpha is the brightness scaled
  // by the old alpha.
  std::array<std::uint8_t, 12> p = {255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 128};
  pixels::luminanceToAlpha(p.data(), 3);
  EXPECT_EQ(p[3], 255);
  EXPECT_EQ(p[7], 0);
  EXPECT_EQ(p[11], 128);  // a half-transparent white shows half
  for (int i : {0, 1, 2, 4, 5, 6}) EXPECT_EQ(p[std::size_t(i)], 255);
}

TEST(PixelFiltersTest, UnpremultiplyRestoresStraightColour) {
  // 64 * 255 / 128 is 127.5 and rounds to 128; alpha 0 would mean dividing by zero.
  std::array<std::uint8_t, 8> p = {64, 32, 0, 128, 10, 10, 10, 0};
  pixels::unpremultiply(p.data(), 2);
  EXPECT_EQ(p[0], 128);
  EXPECT_EQ(p[1], 64);
  EXPECT_EQ(p[3], 128);
  EXPECT_EQ(p[4], 10);  // fully transparent pixels are left alone
}

TEST(PixelFiltersTest, FiltersKeepAlpha) {
  for (auto kind : {FillEffect::Kind::Greyscale, FillEffect::Kind::Desaturate, FillEffect::Kind::Exposure}) {
    std::array<std::uint8_t, 4> p = {10, 200, 30, 77};
    pixels::applyFillEffect(p.data(), 1, {.kind = kind, .intensity = 1, .exposure = -1});
    EXPECT_EQ(p[3], 77);
  }
  // An exposure of -1 is one stop down, which halves the colour.
  std::array<std::uint8_t, 4> dark = {100, 50, 20, 255};
  pixels::applyFillEffect(dark.data(), 1, {.kind = FillEffect::Kind::Exposure, .exposure = -1});
  EXPECT_EQ(dark[0], 50);
  EXPECT_EQ(dark[1], 25);
  EXPECT_EQ(dark[2], 10);
}

}  // namespace
}  // namespace hv
