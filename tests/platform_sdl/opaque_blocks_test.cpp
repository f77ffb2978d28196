#include "platform/sdl/opaque_blocks.h"

#include <gtest/gtest.h>

#include <vector>

namespace hv {
namespace {

// A 32x24 transparent picture with the given pixels made visible.
OpaqueBlocks picture(const std::vector<SDL_Point>& visible) {
  std::vector<std::uint8_t> rgba(32 * 24 * 4, 0);
  for (auto [x, y] : visible) rgba[(std::size_t(y) * 32 + std::size_t(x)) * 4 + 3] = 1;
  return OpaqueBlocks(rgba.data(), 32, 24, 32 * 4);
}

struct Case {
  const char* what;
  std::vector<SDL_Point> visible;
  SDL_Rect region, expected;
};

TEST(OpaqueBlocksTest, VisiblePartCoversEveryVisiblePixelAndTheFilterReach) {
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

}  // namespace
}  // namespace hv
