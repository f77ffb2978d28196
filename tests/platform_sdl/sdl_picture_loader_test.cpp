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

// Takes every strip of a begun file, checking they come in order and cover it once.
struct Taken {
  int width = 0, height = 0, strips = 0;
  std::vector<std::uint8_t> rgba;
  SdlPictureLoader::Strips last;
};
Taken takeAll(SdlPictureLoader& loader, const std::string& path, int nextRow = 0) {
  Taken t;
  for (;;) {
    SdlPictureLoader::Strips part = loader.takeStrips(path, true);
    t.width = part.width;
    t.height = part.height;
    for (const auto& strip : part.strips) {
      EXPECT_EQ(strip.y, nextRow);
      EXPECT_EQ(strip.rgba.size(), std::size_t(strip.rows) * std::size_t(part.width) * 4);
      nextRow = strip.y + strip.rows;
      t.rgba.insert(t.rgba.end(), strip.rgba.begin(), strip.rgba.end());
      ++t.strips;
    }
    if (part.finished) {
      t.last = std::move(part);
      return t;
    }
  }
}

std::uint32_t pixelAt(const std::vector<std::uint8_t>& rgba, int width, int x, int y) {
  const std::uint8_t* p = rgba.data() + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

TEST_F(SdlPictureLoaderTest, APrefetchedPictureComesInStripsOfRowsInOrder) {
  const std::string a = write("a.png", {200, 10, 20, 255}), b = write("b.png", {5, 6, 7, 255});
  SdlPictureLoader loader;
  loader.prefetch({a, b, a});
  // A strip at a time when asked so (the render thread's few milliseconds a frame).
  SdlPictureLoader::Strips one = loader.takeStrips(a, true, 1);
  ASSERT_EQ(one.strips.size(), 1u);
  EXPECT_EQ(one.strips[0].rows, 64);
  EXPECT_FALSE(one.finished);
  Taken first = takeAll(loader, a, 64);
  first.rgba.insert(first.rgba.begin(), one.strips[0].rgba.begin(), one.strips[0].rgba.end());
  ++first.strips;
  EXPECT_TRUE(first.last.error.empty()) << first.last.error;
  ASSERT_EQ(first.width, 300);
  ASSERT_EQ(first.height, 200);
  EXPECT_EQ(first.strips, 4);  // 64 + 64 + 64 + 8 rows
  ASSERT_EQ(first.rgba.size(), 300u * 200u * 4u);
  EXPECT_EQ(pixelAt(first.rgba, 300, 299, 0), 0xC80A14FFu);
  EXPECT_EQ(pixelAt(first.rgba, 300, 299, 199), 0xC80A14FFu);
  EXPECT_EQ(pixelAt(first.rgba, 300, 0, 100), 0u);
  ASSERT_TRUE(first.last.blocks);
  // The left half is transparent: what shows starts at its block (148..151), a texel before.
  EXPECT_EQ(first.last.blocks->visiblePart({0, 0, 300, 200}).x, 147);
  // Handed over once: the file is no longer being decoded.
  EXPECT_FALSE(loader.hasBegun(a));
  EXPECT_TRUE(loader.takeStrips(a, false).finished);
  // The second file, asked for whole, comes whole whether the worker had begun it or not.
  SdlPictureLoader::Picture second = loader.load(b);
  ASSERT_NE(second.surface, nullptr) << second.error;
  EXPECT_EQ(second.surface->format->format, SDL_PIXELFORMAT_RGBA32);
  EXPECT_EQ(firstVisiblePixel(second.surface), 0x050607FFu);
  ASSERT_TRUE(second.blocks);
  EXPECT_EQ(second.blocks->visiblePart({0, 0, 300, 200}).x, 147);
  SDL_FreeSurface(second.surface);
  for (int i = 0; i < 2000 && loader.busy(); ++i) SDL_Delay(1);
  EXPECT_FALSE(loader.busy());
}

TEST_F(SdlPictureLoaderTest, TheWorkerWaitsWhileItsStripsWaitToBeTaken) {
  // 1024 x 2200 is 9 MB of pixels: more than may wait, so it cannot finish until strips are taken.
  const auto file = dir_ / "tall.png";
  ASSERT_TRUE(writePng(solid(1024, 2200, {9, 8, 7, 255}), file));
  SdlPictureLoader loader;
  loader.prefetch({file.string()});
  SDL_Delay(400);
  SdlPictureLoader::Strips waiting = loader.takeStrips(file.string(), false);
  std::size_t bytes = 0;
  int rows = 0;
  for (const auto& strip : waiting.strips) {
    bytes += strip.rgba.size();
    rows += strip.rows;
  }
  EXPECT_FALSE(waiting.finished);
  EXPECT_GT(bytes, 0u);
  EXPECT_LE(bytes, SdlPictureLoader::kMaxWaitingBytes);
  const Taken rest = takeAll(loader, file.string(), rows);
  EXPECT_TRUE(rest.last.error.empty()) << rest.last.error;
  EXPECT_EQ(bytes + rest.rgba.size(), 1024u * 2200u * 4u);
}

// A friend's picture may be a JPEG: it comes whole, as one strip. Any other kind of file is
// refused, and says so.
TEST_F(SdlPictureLoaderTest, AJpegComesWholeAsOneStripAndOtherKindsAreRefused) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 40, 30, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_NE(surface, nullptr);
  SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 10, 200, 30, 255));
  const auto jpeg = dir_ / "friend.jpg", bmp = dir_ / "picture.bmp";
  ASSERT_TRUE(writeJpeg(solid(40, 30, {10, 200, 30, 255}), jpeg, 95));
  ASSERT_EQ(SDL_SaveBMP(surface, bmp.string().c_str()), 0);
  SDL_FreeSurface(surface);
  SdlPictureLoader loader;
  loader.prefetch({jpeg.string(), bmp.string()});
  const Taken taken = takeAll(loader, jpeg.string());
  EXPECT_TRUE(taken.last.error.empty()) << taken.last.error;
  EXPECT_EQ(taken.strips, 1);
  ASSERT_EQ(taken.width, 40);
  const std::uint32_t pixel = pixelAt(taken.rgba, 40, 39, 29);
  EXPECT_NEAR(int(pixel >> 24), 10, 6);
  EXPECT_NEAR(int(pixel >> 16 & 0xff), 200, 6);
  const Taken refused = takeAll(loader, bmp.string());
  EXPECT_EQ(refused.strips, 0);
  EXPECT_EQ(refused.last.error, "it is neither a PNG nor a JPEG picture");
}

TEST_F(SdlPictureLoaderTest, MissingFileSaysWhyAndUnfinishedWorkIsDroppedOnExit) {
  const std::string missing = (dir_ / "none.png").string();
  {
    SdlPictureLoader loader;
    loader.prefetch({missing});
    const Taken taken = takeAll(loader, missing);
    EXPECT_EQ(taken.strips, 0);
    EXPECT_FALSE(taken.last.error.empty());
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
