// Pictures written by the game (screenshots, the error report's JPEG) and read back by the picture
// loader, and JPEG files that are broken in the ways a download or a crafted file can be.
#include <gtest/gtest.h>

#include <turbojpeg.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "offscreen_fixture.h"
#include "platform/display/renderer.h"
#include "platform/log.h"
#include "platform/sdl/sdl_picture_loader.h"
#include "support/temp_dir.h"

namespace hv {
namespace {
namespace fs = std::filesystem;

// Smooth colour across and down, alpha in steps: what a screenshot of the board looks like to a
// codec, and every alpha value a PNG must keep.
PixelBuffer gradient(int w, int h) {
  PixelBuffer p{w, h, std::vector<std::uint8_t>(std::size_t(w) * std::size_t(h) * 4)};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      std::uint8_t* q = p.rgba.data() + (std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4;
      q[0] = std::uint8_t(x * 255 / (w - 1));
      q[1] = std::uint8_t(y * 255 / (h - 1));
      q[2] = std::uint8_t(128 + (x - y) / 4);
      q[3] = std::uint8_t((x + y * w) % 256);
    }
  }
  return p;
}

std::vector<std::uint8_t> bytesOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void writeBytes(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The offset of the frame header's height in a baseline JPEG (its width follows).
std::size_t frameSizeAt(const std::vector<std::uint8_t>& jpeg) {
  for (std::size_t i = 2; i + 9 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) return i + 5;
  ADD_FAILURE() << "no baseline frame header";
  return 0;
}

class PictureFilesTest : public ::testing::Test {
 protected:
  test::TempDir root_{"picture_files"};
  const fs::path dir_ = root_.path();
};

TEST_F(PictureFilesTest, APngComesBackExactlyAsEightBitRgba) {
  const PixelBuffer picture = gradient(97, 61);
  const fs::path file = dir_ / "shot.png";
  ASSERT_TRUE(writePng(picture, file));
  const std::vector<std::uint8_t> bytes = bytesOf(file);
  ASSERT_GT(bytes.size(), 26u);
  EXPECT_EQ(bytes[24], 8);  // bits a channel
  EXPECT_EQ(bytes[25], 6);  // colour with alpha
  const SdlPictureLoader::Picture back = SdlPictureLoader::decode(file.string());
  ASSERT_NE(back.surface, nullptr) << back.error;
  ASSERT_EQ(back.surface->w, 97);
  ASSERT_EQ(back.surface->h, 61);
  int wrong = 0;
  for (int y = 0; y < 61; ++y) {
    const auto* row = static_cast<const std::uint8_t*>(back.surface->pixels) + y * back.surface->pitch;
    wrong += std::memcmp(row, picture.rgba.data() + std::size_t(y) * 97 * 4, 97 * 4) != 0;
  }
  EXPECT_EQ(wrong, 0) << "rows that differ";
  SDL_FreeSurface(back.surface);
}

TEST_F(PictureFilesTest, AJpegComesBackOpaqueAndWithinTheCodecsError) {
  const PixelBuffer picture = gradient(120, 80);
  const fs::path fine = dir_ / "fine.jpg", coarse = dir_ / "coarse.jpg";
  ASSERT_TRUE(writeJpeg(picture, fine, 95));
  ASSERT_TRUE(writeJpeg(picture, coarse, 20));
  EXPECT_LT(fs::file_size(coarse), fs::file_size(fine));
  const SdlPictureLoader::Picture back = SdlPictureLoader::decode(fine.string());
  ASSERT_NE(back.surface, nullptr) << back.error;
  ASSERT_EQ(back.surface->format->format, SDL_PIXELFORMAT_RGBA32);
  ASSERT_EQ(back.surface->w, 120);
  ASSERT_EQ(back.surface->h, 80);
  int worst = 0, translucent = 0;
  long long total = 0;
  for (int y = 0; y < 80; ++y) {
    const auto* row = static_cast<const std::uint8_t*>(back.surface->pixels) + y * back.surface->pitch;
    for (int x = 0; x < 120; ++x) {
      const std::uint8_t* want = picture.rgba.data() + (std::size_t(y) * 120 + std::size_t(x)) * 4;
      for (int c = 0; c < 3; ++c) {
        const int off = std::abs(int(row[x * 4 + c]) - int(want[c]));
        worst = std::max(worst, off);
        total += off;
      }
      translucent += row[x * 4 + 3] != 255;
    }
  }
  EXPECT_LE(worst, 8);
  EXPECT_LE(double(total) / (120 * 80 * 3), 1.5);
  EXPECT_EQ(translucent, 0);
  SDL_FreeSurface(back.surface);
}

// A picture kept in printing inks (as some photo programs save them) is shown in its colours.
TEST_F(PictureFilesTest, AJpegInPrintingInksIsShownInItsColours) {
  // Stored inverted: 255 is no ink. Full magenta and yellow with no cyan or black is red.
  std::vector<unsigned char> inks(16 * 16 * 4);
  for (std::size_t i = 0; i < inks.size(); i += 4) {
    inks[i] = 255;
    inks[i + 1] = 0;
    inks[i + 2] = 0;
    inks[i + 3] = 255;
  }
  tjhandle tj = tjInitCompress();
  ASSERT_NE(tj, nullptr);
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  ASSERT_EQ(tjCompress2(tj, inks.data(), 16, 16 * 4, 16, TJPF_CMYK, &jpeg, &size, TJSAMP_444, 95, 0), 0)
      << tjGetErrorStr2(tj);
  const fs::path file = dir_ / "inks.jpg";
  writeBytes(file, std::vector<std::uint8_t>(jpeg, jpeg + size));
  tjFree(jpeg);
  tjDestroy(tj);
  const SdlPictureLoader::Picture back = SdlPictureLoader::decode(file.string());
  ASSERT_NE(back.surface, nullptr) << back.error;
  const auto* p = static_cast<const std::uint8_t*>(back.surface->pixels) + 8 * back.surface->pitch + 8 * 4;
  EXPECT_NEAR(p[0], 255, 4);
  EXPECT_NEAR(p[1], 0, 4);
  EXPECT_NEAR(p[2], 0, 4);
  EXPECT_EQ(p[3], 255);
  SDL_FreeSurface(back.surface);
}

TEST_F(PictureFilesTest, ABrokenJpegIsRefusedAndSaysWhy) {
  const fs::path good = dir_ / "good.jpg";
  ASSERT_TRUE(writeJpeg(gradient(64, 48), good, 90));
  const std::vector<std::uint8_t> jpeg = bytesOf(good);
  const std::size_t size = frameSizeAt(jpeg);
  const auto withSize = [&](int width, int height) {
    std::vector<std::uint8_t> b = jpeg;
    b[size] = std::uint8_t(height >> 8);
    b[size + 1] = std::uint8_t(height);
    b[size + 2] = std::uint8_t(width >> 8);
    b[size + 3] = std::uint8_t(width);
    return b;
  };
  std::vector<std::uint8_t> noise = {0xFF, 0xD8, 0xFF};
  for (int i = 0; i < 200; ++i) noise.push_back(std::uint8_t(i * 37 + 11));
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::string error;  // the whole error, or how it starts when the decoder's words follow
  } cases[] = {
      {"only its first marker", {0xFF, 0xD8, 0xFF}, "it is not a JPEG picture: "},
      {"cut inside its header", std::vector<std::uint8_t>(jpeg.begin(), jpeg.begin() + 30),
       "it is not a JPEG picture: "},
      {"noise after its first marker", noise, "it is not a JPEG picture: "},
      {"no width", withSize(0, 48), "it is not a JPEG picture: "},
      {"too wide", withSize(kMaxImageSide + 1, 2), "its 16385 x 2 pixels are more than the game loads"},
      {"too many pixels", withSize(8000, 8000), "its 8000 x 8000 pixels are more than the game loads"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir_ / "broken.jpg";
    writeBytes(file, c.bytes);
    const SdlPictureLoader::Picture back = SdlPictureLoader::decode(file.string());
    EXPECT_EQ(back.surface, nullptr);
    SDL_FreeSurface(back.surface);
    if (c.error.back() == ' ') {
      EXPECT_EQ(back.error.substr(0, c.error.size()), c.error);
      EXPECT_GT(back.error.size(), c.error.size()) << "the decoder's words are missing";
    } else {
      EXPECT_EQ(back.error, c.error);
    }
  }
  // A file far larger than any picture is not read into memory at all.
  const fs::path huge = dir_ / "huge.jpg";
  writeBytes(huge, {0xFF, 0xD8, 0xFF});
  fs::resize_file(huge, std::uintmax_t(65) << 20);
  const SdlPictureLoader::Picture back = SdlPictureLoader::decode(huge.string());
  EXPECT_EQ(back.surface, nullptr);
  EXPECT_EQ(back.error, "its 68157440 bytes are more than the game reads for a picture");
}

// A download cut short shows as far as it came, as a browser shows it.
TEST_F(PictureFilesTest, AJpegCutShortInItsPixelsShowsItsTop) {
  const PixelBuffer picture = gradient(64, 64);
  const fs::path file = dir_ / "cut.jpg";
  ASSERT_TRUE(writeJpeg(picture, file, 90));
  std::vector<std::uint8_t> bytes = bytesOf(file);
  bytes.resize(bytes.size() * 2 / 3);
  writeBytes(file, bytes);
  const SdlPictureLoader::Picture back = SdlPictureLoader::decode(file.string());
  ASSERT_NE(back.surface, nullptr) << back.error;
  const auto* first = static_cast<const std::uint8_t*>(back.surface->pixels) + 63 * 4;
  EXPECT_NEAR(first[0], 255, 8);
  EXPECT_NEAR(first[1], 0, 8);
  SDL_FreeSurface(back.surface);
}

TEST_F(PictureFilesTest, AWriteThatFailsSaysSoAndNamesTheFile) {
  const PixelBuffer picture = gradient(32, 32);
  log::Capture logs;
  EXPECT_FALSE(writePng(PixelBuffer{}, dir_ / "empty.png"));
  EXPECT_TRUE(logs.contains("Cannot write " + (dir_ / "empty.png").string() + ": the picture is empty"));
  EXPECT_FALSE(writeJpeg(PixelBuffer{4, 4, {}}, dir_ / "empty.jpg"));
  EXPECT_FALSE(fs::exists(dir_ / "empty.jpg"));
  const fs::path missing = dir_ / "no such folder" / "shot.png";
  EXPECT_FALSE(writePng(picture, missing));
  EXPECT_TRUE(logs.contains("Cannot write " + missing.string() + ": No such file or directory"));
  EXPECT_FALSE(writeJpeg(picture, dir_ / "no such folder" / "shot.jpg"));
  // A full disk is found out when the file is closed, and is no success.
  if (fs::exists("/dev/full")) {
    EXPECT_FALSE(writePng(picture, "/dev/full"));
    EXPECT_FALSE(writeJpeg(picture, "/dev/full"));
    EXPECT_TRUE(logs.contains("Cannot write /dev/full: No space left on device"));
  }
}

}  // namespace
}  // namespace hv
