/*
 * Checks two rectangle questions asked of a picture's alpha: which part of a region may show
 * something, and which part is surely opaque. Helpers build 32x24 RGBA pictures, and tables pair a
 * region with the rectangle expected. The numbers follow from alpha being judged in 4x4 blocks and
 * from filtering that reaches one texel further, so the visible answer grows by a texel and the
 * opaque one shrinks by one. The last test builds one picture in strips and at once, and compares
 * the answers.
 */
#include "platform/sdl/opaque_blocks.h"

#include <gtest/gtest.h>

#include <vector>

namespace hv {
namespace {

// A 32x24 transparent picture with the given pixels made visible.
OpaqueBlocks picture(const std::vector<SDL_Point>& visible) {
  std::vector<std::uint8_t> rgba(32 * 24 * 4, 0);
  // Alpha 1, the smallest above zero, must already count as visible.
  for (auto [x, y] : visible) rgba[(std::size_t(y) * 32 + std::size_t(x)) * 4 + 3] = 1;
  return OpaqueBlocks(rgba.data(), 32, 24, 32 * 4);
}

struct Case {
  const char* what;
  std::vector<SDL_Point> visible;
  SDL_Rect region, expected;
};

TEST(OpaqueBlocksTest, VisiblePartCoversEveryVisiblePixelAndTheFilterReach) {
  // Pixel (9, 6) lies in the block x 8..11, y 4..7, and a texel around it makes {7, 3, 6, 6}.
  // Pixel (16, 6) is outside x 4..15, but its widened block starts at x 15, so one column is kept;
  // for (20, 6) it starts at 19 and misses.
  const Case cases[] = {
      {"one pixel: its block and a texel around", {{9, 6}}, {0, 0, 32, 24}, {7, 3, 6, 6}},
      {"two far pixels span both", {{1, 1}, {30, 22}}, {0, 0, 32, 24}, {0, 0, 32, 24}},
      {"kept inside the region", {{9, 6}}, {8, 4, 4, 4}, {8, 4, 4, 4}},
      {"a frame with nothing", {{9, 6}}, {16, 12, 16, 12}, {16, 12, 0, 0}},
      {"a texel just outside is read at the edge", {{16, 6}}, {4, 0, 12, 24}, {15, 3, 1, 6}},
      {"a block away is not", {{20, 6}}, {4, 0, 12, 24}, {4, 0, 0, 0}},
      {"beyond the picture: kept whole", {}, {20, 20, 16, 8}, {20, 20, 16, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SDL_Rect got = picture(c.visible).visiblePart(c.region);
    EXPECT_EQ(got.x, c.expected.x);
    EXPECT_EQ(got.y, c.expected.y);
    EXPECT_EQ(got.w, c.expected.w);
    EXPECT_EQ(got.h, c.expected.h);
  }
}

// A 32x24 picture of alpha `alpha`, with the pixels of `rect` (if any) at alpha `inside`.
OpaqueBlocks alphas(std::uint8_t alpha, SDL_Rect rect = {0, 0, 0, 0}, std::uint8_t inside = 0) {
  std::vector<std::uint8_t> rgba(32 * 24 * 4, 0);
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 32; ++x) {
      // The default rect has no width, so no pixel is inside it and the alpha is uniform.
      const bool in = x >= rect.x && x < rect.x + rect.w && y >= rect.y && y < rect.y + rect.h;
      rgba[(std::size_t(y) * 32 + std::size_t(x)) * 4 + 3] = in ? inside : alpha;
    }
  }
  return OpaqueBlocks(rgba.data(), 32, 24, 32 * 4);
}

struct OpaqueCase {
  const char* what;
  OpaqueBlocks blocks;
  SDL_Rect region, expected;
};

TEST(OpaqueBlocksTest, OpaquePartIsTheLargestOpaqueRectangleOneTexelInside) {
  // The spoilt block is x 8..11, y 4..7: below it 32 x 16 = 512 pixels are left, beside it 20 x 24
  // = 480.
  const OpaqueCase cases[] = {
      {"all opaque: the region less a texel each side", alphas(255), {0, 0, 32, 24}, {1, 1, 30, 22}},
      {"a region off the block grid", alphas(255), {2, 2, 20, 16}, {3, 3, 18, 14}},
      // Block (2, 1) is spoilt: the eight blocks wide band below it beats the five beside it.
      {"one translucent pixel: the larger rectangle around it",
       alphas(255, {9, 6, 1, 1}, 254),
       {0, 0, 32, 24},
       {1, 9, 30, 14}},
      {"only whole opaque blocks count", alphas(128, {4, 4, 9, 8}, 255), {0, 0, 32, 24}, {5, 5, 6, 6}},
      {"nothing opaque", alphas(254), {0, 0, 32, 24}, {0, 0, 0, 0}},
      {"a band narrower than a block", alphas(128, {8, 0, 3, 24}, 255), {0, 0, 32, 24}, {0, 0, 0, 0}},
      {"beyond the picture: nothing is known", alphas(255), {20, 20, 16, 8}, {20, 20, 0, 0}},
  };
  for (const OpaqueCase& c : cases) {
    SCOPED_TRACE(c.what);
    const SDL_Rect got = c.blocks.opaquePart(c.region);
    EXPECT_EQ(got.w, c.expected.w);
    EXPECT_EQ(got.h, c.expected.h);
    // For an empty answer only the size is compared; its position does not matter.
    if (c.expected.w > 0) {
      EXPECT_EQ(got.x, c.expected.x);
      EXPECT_EQ(got.y, c.expected.y);
    }
  }
}

TEST(OpaqueBlocksTest, StripsGiveTheSameAnswerAsTheWholePicture) {
  // Opaque but for row 10, given in strips of 7 rows.
  std::vector<std::uint8_t> rgba(32 * 24 * 4, 255);
  for (int x = 0; x < 32; ++x) rgba[(10 * 32 + std::size_t(x)) * 4 + 3] = 17;
  OpaqueBlocks strips(32, 24);
  // Seven rows do not divide into blocks of four: rows 4..7 arrive in two calls, and their blocks
  // must combine both.
  for (int row = 0; row < 24; row += 7) strips.addRows(rgba.data() + row * 32 * 4, row, 7, 32 * 4);
  const OpaqueBlocks whole(rgba.data(), 32, 24, 32 * 4);
  const SDL_Rect a = strips.opaquePart({0, 0, 32, 24}), b = whole.opaquePart({0, 0, 32, 24});
  EXPECT_EQ(a.x, b.x);
  EXPECT_EQ(a.y, b.y);
  EXPECT_EQ(a.w, b.w);
  EXPECT_EQ(a.h, b.h);
  // Row 10 spoils y 8..11. The 12 rows below beat the 8 above, and lose a texel at top and bottom.
  EXPECT_EQ(b.y, 13);  // below the block row that row spoils
  EXPECT_EQ(b.h, 10);
}

}  // namespace
}  // namespace hv
