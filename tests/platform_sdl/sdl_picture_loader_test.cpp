#include "platform/sdl/sdl_picture_loader.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <filesystem>
#include <string>

#include "offscreen_fixture.h"
#include "platform/display/renderer.h"
#include "support/temp_dir.h"

namespace hv {
namespace {
namespace fs = std::filesystem;
using testing::Rgba;
using testing::solid;

class SdlPictureLoaderTest : public ::testing::Test {
 protected:
  std::string write(const std::string& name, Rgba colour) {
    const auto file = dir_ / name;
    EXPECT_TRUE(writePng(solid(300, 200, colour, Rgba{0, 0, 0, 0}), file));
    return file.string();
  }

  test::TempDir root_{"loader"};
  const fs::path dir_ = root_.path();
};

std::uint32_t firstVisiblePixel(const SDL_Surface* s) {
  const auto* p = static_cast<const std::uint8_t*>(s->pixels) + (s->w - 1) * 4;
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

TEST_F(SdlPictureLoaderTest, PrefetchedPicturesAreHandedOverOnceEach) {
  const std::string a = write("a.png", {200, 10, 20, 255}), b = write("b.png", {5, 6, 7, 255});
  SdlPictureLoader loader;
  loader.prefetch({a, b, a});
  SdlPictureLoader::Picture first = loader.load(a);
  ASSERT_NE(first.surface, nullptr);
  EXPECT_EQ(first.surface->format->format, SDL_PIXELFORMAT_RGBA32);
  EXPECT_EQ(first.surface->w, 300);
  EXPECT_EQ(firstVisiblePixel(first.surface), 0xC80A14FFu);
  ASSERT_TRUE(first.blocks);
  // The left half is transparent: what shows starts at its block (148..151), a texel before.
  EXPECT_EQ(first.blocks->visiblePart({0, 0, 300, 200}).x, 147);
  while (loader.busy()) SDL_Delay(1);
  auto rest = loader.takeFinished();
  ASSERT_EQ(rest.size(), 1u);
  EXPECT_EQ(rest[0].first, b);
  EXPECT_EQ(firstVisiblePixel(rest[0].second.surface), 0x050607FFu);
  EXPECT_TRUE(loader.takeFinished().empty());
  SDL_FreeSurface(first.surface);
  SDL_FreeSurface(rest[0].second.surface);
}

TEST_F(SdlPictureLoaderTest, MissingFileSaysWhyAndUnfinishedWorkIsDroppedOnExit) {
  const std::string missing = (dir_ / "none.png").string();
  {
    SdlPictureLoader loader;
    loader.prefetch({missing});
    const SdlPictureLoader::Picture picture = loader.load(missing);
    EXPECT_EQ(picture.surface, nullptr);
    EXPECT_FALSE(picture.error.empty());
  }
  // Leaving while the worker is busy joins it and frees what it made.
  std::vector<std::string> many;
  for (int i = 0; i < 6; ++i) many.push_back(write(fmt::format("p{}.png", i), {1, 2, 3, 255}));
  SdlPictureLoader loader;
  loader.prefetch(many);
  EXPECT_TRUE(loader.busy());
}

}  // namespace
}  // namespace hv
