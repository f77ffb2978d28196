// Friends' pictures: the placeholder until the download arrives from a loopback server, then the
// cached file; ids that are not digits never reach a path; failed or bogus downloads keep the
// placeholder and leave no file.
#include "ui/display_picture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/display/font_metrics.h"
#include "platform/display/renderer.h"
#include "platform/headless_runtime.h"
#include "platform/log.h"
#include "platform_services/http_test_server.h"
#include "support/temp_dir.h"
#include "ui/sprite_sheets.h"

namespace hv {
namespace {

namespace fs = std::filesystem;

// Everything runs for real but on this machine: a loopback server hands out the pictures, Net
// fetches them and the files land in a temporary folder. Downloads move on only while a test polls
// Net, so a test can look at the state before the answer arrives.
class DisplayPictureTest : public ::testing::Test {
 protected:
  // A genuine PNG is written and read back as bytes, so the server can serve it and other tests
  // can cut or alter it.
  DisplayPictureTest() {
    PixelBuffer pixels;
    pixels.width = pixels.height = 20;
    // Four bytes per pixel: 20 x 20 x 4 = 1600.
    pixels.rgba.assign(20 * 20 * 4, 200);
    const fs::path file = dir.path() / "face.png";
    EXPECT_TRUE(writePng(pixels, file));
    std::ifstream in(file, std::ios::binary);
    png.assign(std::istreambuf_iterator<char>(in), {});
    root = rt.display().group(&rt.stage());
  }

  // This must match the request that FriendPictures makes, query included, since the server
  // answers 404 for a path it was not given.
  static std::string pathFor(const std::string& id) {
    return "/pictures/" + id + "/picture?width=200&height=200";
  }

  // Polls the network until no download runs (or two seconds pass).
  void waitForDownloads() {
    // 400 rounds of 5 ms make the two seconds; the loop ends early once nothing is running, and
    // the check after it turns a timeout into a failure.
    for (int i = 0; i < 400 && pictures.downloadsRunning() > 0; ++i) {
      net.poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(pictures.downloadsRunning(), 0u);
  }

  // The radius of 50 is where the picture's expected width of 100 comes from, and (100, 120) is
  // its expected place.
  std::shared_ptr<Circle> circle() {
    auto c = rt.display().circle(root.get(), 100, 120, 50);
    return c;
  }

  // False also when the shape has no picture at all, so a true result proves that one was made.
  bool showsPlaceholder(const Shape& shape) {
    Image* picture = pictures.pictureOf(shape);
    return picture && picture->source().name == FriendPictures::kPlaceholder;
  }
  bool showsCacheOf(const Shape& shape, const std::string& id) {
    Image* picture = pictures.pictureOf(shape);
    return picture && picture->source().path == pictures.cacheFile(id).string();
  }
  // The error code matters: tmp may not exist yet, and then the walk yields nothing instead of
  // throwing, which reads as no files.
  std::vector<fs::path> temporaryFiles() {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(dir.path() / "tmp", ec))
      out.push_back(entry.path());
    return out;
  }

  // Catches the log lines, which some tests count or search.
  log::Capture logs;
  Resources resources{fs::path(HARVORA_BUILD_DIR) / "res", std::string(gameSprites)};
  ApproximateFontMetrics metrics;
  HeadlessRuntime rt{{640, 1136}, resources, metrics};
  test::TempDir dir;
  Files files{
      {.resourceDir = dir.path(), .documentsDir = dir.path() / "docs", .temporaryDir = dir.path() / "tmp"}};
  test::HttpTestServer server;
  Net net;
  // Declared after rt, net, files and server, which its initialiser uses, and so destroyed before
  // them.
  FriendPictures pictures{rt, net, files, server.url("/pictures/")};
  std::shared_ptr<Group> root;
  std::string png;
};

TEST_F(DisplayPictureTest, ThePlaceholderStandsUntilThePictureArrivesThenTheCacheServes) {
  server.serve(pathFor("1000123"), png);
  auto shape = circle();
  AddDisplayPictureFill(pictures, shape, "1000123");
  ASSERT_TRUE(showsPlaceholder(*shape));
  Image* picture = pictures.pictureOf(*shape);
  EXPECT_EQ(root->indexOf(picture), root->indexOf(shape.get()) + 1) << "the picture stands over its shape";
  EXPECT_FLOAT_EQ(picture->width(), 100);
  EXPECT_FLOAT_EQ(picture->x, 100);
  EXPECT_FLOAT_EQ(picture->y, 120);
  waitForDownloads();
  EXPECT_TRUE(showsCacheOf(*shape, "1000123"));
  // The pointer taken while the placeholder stood is still the right one: the arrival changes the
  // picture's source, not the object.
  EXPECT_EQ(pictures.pictureOf(*shape), picture) << "the same picture object, with the friend's face";
  EXPECT_TRUE(fs::exists(dir.path() / "tmp" / "friend1000123.png"));

  auto another = circle();
  AddDisplayPictureFill(pictures, another, "1000123");
  EXPECT_TRUE(showsCacheOf(*another, "1000123")) << "a cached picture shows at once";
  EXPECT_EQ(pictures.downloadsRunning(), 0u);
  // Still one request after the second shape, so that shape was filled from the file and not from
  // the network.
  EXPECT_EQ(server.requests().size(), 1u) << "downloaded once per id";
  EXPECT_EQ(server.requests()[0].method, "GET");
}

TEST_F(DisplayPictureTest, ShapesWaitingForOneFriendShareOneDownload) {
  server.serve(pathFor("42"), png);
  auto a = circle();
  auto b = rt.display().rect(root.get(), 300, 300, 80, 60);
  AddDisplayPictureFill(pictures, a, "42");
  AddDisplayPictureFill(pictures, b, "42");
  // Checked before any polling, while both shapes still wait; counting requests afterwards
  // confirms that the second one started nothing.
  EXPECT_EQ(pictures.downloadsRunning(), 1u);
  waitForDownloads();
  EXPECT_TRUE(showsCacheOf(*a, "42"));
  EXPECT_TRUE(showsCacheOf(*b, "42"));
  EXPECT_EQ(server.requests().size(), 1u);
  EXPECT_NE(pictures.pictureOf(*a)->mask, nullptr) << "a circle's picture is cut round";
  EXPECT_EQ(pictures.pictureOf(*b)->mask, nullptr);
  EXPECT_FLOAT_EQ(pictures.pictureOf(*b)->width(), 80);
  EXPECT_FLOAT_EQ(pictures.pictureOf(*b)->height(), 60);
}

TEST_F(DisplayPictureTest, AnIdThatIsNotDigitsKeepsThePlaceholderAndReachesNoPath) {
  // Besides path pieces and letters, the list holds an empty id, one broken by a newline, one of
  // 33 digits, which is too long, and one in Arabic-Indic digits, which are digits to a reader but
  // not the ASCII ones accepted.
  const std::string ids[] = {"../../outside",      "12a", "", "1/2", "..", "123\n456",
                             std::string(33, '7'), "١٢٣"};
  for (const auto& id : ids) {
    // Cleared for each id, so the count below shows that each refusal logs exactly one line.
    logs.clear();
    auto shape = circle();
    AddDisplayPictureFill(pictures, shape, id);
    EXPECT_TRUE(showsPlaceholder(*shape)) << id;
    EXPECT_EQ(pictures.downloadsRunning(), 0u) << id;
    EXPECT_EQ(logs.lines().size(), 1u) << id;
  }
  EXPECT_TRUE(server.requests().empty());
  EXPECT_TRUE(temporaryFiles().empty());
  EXPECT_FALSE(fs::exists(dir.path() / "outside.png"));
}

TEST_F(DisplayPictureTest, AFailedOrBogusDownloadKeepsThePlaceholderAndLeavesNoFile) {
  server.serve(pathFor("7"), "<html>not a picture</html>");
  // A PNG keeps its width in bytes 16 to 19, so 12 bytes carry a proper signature but no size.
  server.serve(pathFor("8"), png.substr(0, 12));  // cut before the picture's size
  const std::string ids[] = {"6" /* 404 */, "7", "8"};
  std::vector<std::shared_ptr<Circle>> shapes;
  for (const auto& id : ids) {
    shapes.push_back(circle());
    AddDisplayPictureFill(pictures, shapes.back(), id);
  }
  waitForDownloads();
  for (std::size_t i = 0; i < shapes.size(); ++i) EXPECT_TRUE(showsPlaceholder(*shapes[i])) << ids[i];
  EXPECT_TRUE(temporaryFiles().empty());
  EXPECT_TRUE(logs.contains("HTTP 404"));
  EXPECT_TRUE(logs.contains("not a PNG or JPEG picture"));
}

// The start of a JPEG: APP0, then `frameMarker` giving the size (or the scan, for 0xDA).
std::string jpegHead(unsigned char frameMarker, int width, int height) {
  // The APP0 length of 16 counts its own two bytes and the 14 that follow. The braced list keeps
  // the zero bytes, at which a C string would end.
  std::string b = {'\xFF', '\xD8', '\xFF', '\xE0', 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
  // The segment's length of 11 is 2 for itself, 1 for the precision, 4 for the size and 4 for a
  // single component. Height comes before width, high byte first: 200 x 150 is written as 0, 150,
  // 0, 200.
  b += {'\xFF',
        char(frameMarker),
        0,
        11,
        8,
        char(height >> 8),
        char(height & 255),
        char(width >> 8),
        char(width & 255),
        1,
        1,
        0x11,
        0};
  // Padding, so that a reader asking for more than the header does not meet the end of the file.
  return b + std::string(64, '\0');
}

TEST_F(DisplayPictureTest, OnlyAPngOrJpegOfASensibleSizeCountsAsAPicture) {
  std::string hugePng = png;
  // The width is stored high byte first, so 0x20 in the third byte gives 32 x 256 = 8192.
  hugePng[16] = 0, hugePng[17] = 0, hugePng[18] = 0x20, hugePng[19] = 0;  // 8192 wide
  std::string emptyPng = png;
  emptyPng[16] = emptyPng[17] = emptyPng[18] = emptyPng[19] = 0;
  struct Case {
    const char* what;
    std::string bytes;
    std::optional<Size> size;
  };
  // Both ends of the size check are here, 0 and 8192 wide. The PNG cut at 20 bytes has its width
  // but not its height, and the JPEG with an early scan shows that a scan marker is not taken for
  // a frame header.
  const Case cases[] = {
      {"a PNG", png, Size{20, 20}},
      {"a baseline JPEG", jpegHead(0xC0, 200, 150), Size{200, 150}},
      {"a progressive JPEG", jpegHead(0xC2, 64, 48), Size{64, 48}},
      {"a JPEG whose scan comes before any frame header", jpegHead(0xDA, 64, 48), std::nullopt},
      {"a PNG 8192 wide", hugePng, std::nullopt},
      {"a PNG 0 wide", emptyPng, std::nullopt},
      {"a PNG cut in its header", png.substr(0, 20), std::nullopt},
      {"a web page", "<html>hello</html>", std::nullopt},
      {"nothing", "", std::nullopt},
  };
  for (const auto& c : cases) {
    const fs::path file = dir.path() / "probe";
    // The unnamed stream closes at the end of the statement, so the bytes are in the file before
    // it is read. Opening it again empties it, so no case sees the last one's bytes.
    std::ofstream(file, std::ios::binary) << c.bytes;
    const auto size = FriendPictures::pictureSize(file);
    // Stops here on a mismatch, as the lines below read c.size and it must hold a value.
    ASSERT_EQ(size.has_value(), c.size.has_value()) << c.what;
    if (size) {
      EXPECT_FLOAT_EQ(size->width, c.size->width) << c.what;
      EXPECT_FLOAT_EQ(size->height, c.size->height) << c.what;
    }
  }
}

TEST_F(DisplayPictureTest, ABogusFileInTheCacheIsNotShownAndIsFetchedAgain) {
  // The fixture creates only the outer folder, and the stream below would not make tmp by itself.
  fs::create_directories(dir.path() / "tmp");
  std::ofstream(dir.path() / "tmp" / "friend55.png") << "garbage";
  server.serve(pathFor("55"), png);
  auto shape = circle();
  AddDisplayPictureFill(pictures, shape, "55");
  EXPECT_TRUE(showsPlaceholder(*shape));
  waitForDownloads();
  EXPECT_TRUE(showsCacheOf(*shape, "55"));
}

TEST_F(DisplayPictureTest, AShapeGoneBeforeThePictureArrivesGetsNothing) {
  server.serve(pathFor("9"), png);
  auto shape = circle();
  AddDisplayPictureFill(pictures, shape, "9");
  // Group and test each hold the shape, so both must let go before it is really gone while its
  // download is still under way.
  root->removeAll();
  shape.reset();
  waitForDownloads();
  EXPECT_EQ(root->numChildren(), 0);
}

TEST_F(DisplayPictureTest, DroppingThePicturesDropsTheirDownloads) {
  auto shape = circle();
  {
    // Net is not polled inside this scope, so the request is still pending when the object is
    // destroyed.
    FriendPictures shortLived(rt, net, files, server.url("/slow/"));
    AddDisplayPictureFill(shortLived, shape, "1");
    EXPECT_EQ(net.pendingCount(), 1u);
  }
  EXPECT_EQ(net.pendingCount(), 0u);
  // Polling once more would reach a callback left behind by the destroyed object.
  net.poll();
}

}  // namespace
}  // namespace hv
