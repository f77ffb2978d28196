/*
 * Checks two things the platform layer knows about the device: the content area chosen from model
 * and pixel size, and the id kept in the data directory. The first is driven by tables, once with
 * hand-made sizes and once with the named profiles. The id tests prepare the directory in some
 * state, call loadDeviceId() and look at both the returned id and the files left behind. In the
 * failure cases an id must still come back, and the log must say what went wrong.
 */
#include "platform/device.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/log.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace hv {
namespace {

// One row of the table: the inputs the choice depends on and the area it must give.
struct AreaCase {
  std::string model;
  int width;
  int height;
  ContentArea expected;
};

// The ratio is height over width, cut down to one decimal. At 1.5 the area is 680 x 1024;
// otherwise an iPad gets 768 x 1024 and the rest 640 x 1136, so rows near a limit are the ones to
// keep.
TEST(ContentArea, FollowsTheDeviceTable) {
  const std::vector<AreaCase> cases = {
      {"iPhone", 640, 960, {680, 1024}},     // iPhone 4: 960 high, ratio 1.5
      {"iPhone", 320, 480, {680, 1024}},     // iPhone 3GS
      {"iPhone", 600, 950, {680, 1024}},     // any iPhone at most 960 high, whatever the ratio
      {"iPhone", 640, 1136, {640, 1136}},    // iPhone 5: ratio 1.775
      {"iPhone", 750, 1334, {640, 1136}},    // ratio 1.778
      {"iPad", 768, 1024, {768, 1024}},      // ratio 1.33
      {"iPad", 1536, 2048, {768, 1024}},     // retina iPad
      {"iPad", 640, 960, {680, 1024}},       // the 1.5 rule comes before the iPad row
      {"Nexus 5", 1080, 1920, {640, 1136}},  // ratio 1.78
      {"Nexus 7", 800, 1280, {640, 1136}},   // ratio exactly 1.6: cut down it is 1.6, not 1.5
      {"GT-S5570", 320, 480, {680, 1024}},   // any device at ratio 1.5
      {"Galaxy", 1000, 1599, {680, 1024}},   // 1.599 cuts down to 1.5
      {"Galaxy", 1000, 1499, {640, 1136}},   // 1.499 cuts down to 1.4
      {"iPod touch", 640, 1136, {640, 1136}},
      {"Desktop", 0, 0, {640, 1136}},  // no size known: the default area
  };
  for (const auto& c : cases) {
    DeviceInfo info;
    info.model = c.model;
    info.pixelWidth = c.width;
    info.pixelHeight = c.height;
    EXPECT_EQ(contentAreaFor(info), c.expected) << c.model << " " << c.width << "x" << c.height;
  }
}

TEST(DeviceProfile, NamedProfilesGiveTheirAreas) {
  const std::vector<std::pair<std::string, ContentArea>> cases = {
      {"desktop", {640, 1136}},        {"iphone3gs", {680, 1024}}, {"iphone4", {680, 1024}},
      {"iphone5", {640, 1136}},        {"iphone6", {640, 1136}},   {"ipad", {768, 1024}},
      {"ipad-retina", {768, 1024}},    {"android", {640, 1136}},   {"android-hvga", {680, 1024}},
      {"android-tablet", {640, 1136}},
  };
  // A profile added to the program without a row here fails this check.
  ASSERT_EQ(deviceProfileNames().size(), cases.size());
  EXPECT_EQ(deviceProfileNames().front(), "desktop");
  for (const auto& [name, area] : cases) {
    const auto info = deviceProfile(name);
    // Has to be an ASSERT, as the lines below dereference the result.
    ASSERT_TRUE(info) << name;
    EXPECT_EQ(contentAreaFor(*info), area) << name;
    EXPECT_TRUE(info->isSimulator) << name;
    EXPECT_FALSE(info->architecture.empty()) << name;
  }
  EXPECT_EQ(deviceProfile("iphone4")->platformName, "iPhone OS");
  EXPECT_EQ(deviceProfile("iphone4")->model, "iPhone");
  EXPECT_EQ(deviceProfile("ipad")->model, "iPad");
  EXPECT_EQ(deviceProfile("android")->platformName, "Android");
  // An unknown name gives an empty result, not the desktop profile.
  EXPECT_FALSE(deviceProfile("nokia3310"));
}

class DeviceIdTest : public ::testing::Test {
 protected:
  // Must stay declared before dir_, which is built from its path.
  test::TempDir root_{"device-id"};
  const std::filesystem::path dir_ = root_.path() / "data";  // not made yet
};

TEST_F(DeviceIdTest, MadeOnceThenStableForTheDataDirectory) {
  // Also creates the directory, which does not exist at this point.
  const std::string first = loadDeviceId(dir_);
  EXPECT_EQ(first.size(), 32u);
  EXPECT_EQ(loadDeviceId(dir_), first);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "device_id"));
  // Saving leaves no temporary file once the id is in place.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "device_id.tmp"));

  // A directory of its own gets an id of its own, even inside the first one.
  const auto other = dir_ / "other";
  EXPECT_NE(loadDeviceId(other), first);
}

TEST_F(DeviceIdTest, AnUnreadableFileIsKeptAsideAndReplaced) {
  std::filesystem::create_directories(dir_);
  {
    std::ofstream out(dir_ / "device_id", std::ios::binary);
    // Two control bytes and seven letters make 9; the escape \x02 ends before the g, which is not
    // a hex digit.
    out << std::string("\x01\x02garbage", 9);
  }
  log::Capture capture;
  const std::string id = loadDeviceId(dir_);
  EXPECT_EQ(id.size(), 32u);
  EXPECT_TRUE(capture.contains("device_id.corrupt"));
  EXPECT_TRUE(std::filesystem::exists(dir_ / "device_id.corrupt"));
  // The replacement was saved, so a second load reads it and does not make another.
  EXPECT_EQ(loadDeviceId(dir_), id);
}

TEST_F(DeviceIdTest, AFailedSaveLeavesNoTemporaryFileBehind) {
  log::Capture capture;
  std::string id;
  {
    // Made before space runs out, so that the saving of the file is what fails.
    std::filesystem::create_directories(dir_);
    // The limit lasts until the end of this block; the checks come after it is lifted.
    test::NoRoomToWrite full;
    id = loadDeviceId(dir_);
  }
  EXPECT_EQ(id.size(), 32u);
  EXPECT_TRUE(capture.contains("Could not save the device id"));
  // Neither a temporary file nor a half-written id may stay, since a later start would take it for
  // an unreadable one.
  EXPECT_TRUE(std::filesystem::is_empty(dir_));
}

TEST_F(DeviceIdTest, AFileThatCannotBeReadIsLeftAloneAndNotReplaced) {
  // A folder in its place cannot be read, for root too.
  std::filesystem::create_directories(dir_ / "device_id");
  log::Capture capture;
  const std::string id = loadDeviceId(dir_);
  EXPECT_EQ(id.size(), 32u);
  // Failing to read differs from reading bad content: the id may still be good, so nothing is
  // moved aside and the new id serves this run.
  EXPECT_TRUE(capture.contains("Cannot read the device id file"));
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "device_id"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "device_id.corrupt"));
}

TEST_F(DeviceIdTest, AnOlderCorruptIdIsNeverOverwritten) {
  std::filesystem::create_directories(dir_);
  // An empty file and one with a space inside are both refused as ids. The second pass writes over
  // the good id left by the first.
  for (const char* bad : {"", "two words\n"}) {
    // The temporary stream closes at the end of this statement, before the load.
    std::ofstream(dir_ / "device_id", std::ios::binary) << bad;
    log::Capture capture;
    loadDeviceId(dir_);
  }
  EXPECT_TRUE(std::filesystem::exists(dir_ / "device_id.corrupt"));
  // The first bad file holds the plain name, so the second gets a number.
  EXPECT_TRUE(std::filesystem::exists(dir_ / "device_id.corrupt.1"));
}

TEST_F(DeviceIdTest, AnIdWrittenEarlierIsKept) {
  std::filesystem::create_directories(dir_);
  {
    std::ofstream out(dir_ / "device_id");
    // Shorter than the 32 characters of a new id and still accepted; the line break is not part of
    // it.
    out << "A1B2-C3D4\n";
  }
  EXPECT_EQ(loadDeviceId(dir_), "A1B2-C3D4");
}

}  // namespace
}  // namespace hv
