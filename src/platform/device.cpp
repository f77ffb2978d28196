/*
 * Supplies the device facts the program works from: a table of named profiles, a content area
 * chosen from a profile's model and pixel size, and an id kept on disk. The table is built on the
 * first lookup and shared after that. A lookup hands out a copy with an empty id, so the caller
 * fills that in from loadDeviceId without touching the table. loadDeviceId tries the saved file
 * first and otherwise makes a new id, which it writes back unless the old file could not be read.
 */
#include "platform/device.h"

#include <sys/utsname.h>

#include <algorithm>
#include <array>
#include <random>
#include <system_error>

#include "platform/files.h"
#include "platform/log.h"

namespace hv {
namespace {

struct Profile {
  const char* name;
  DeviceInfo info;
};

DeviceInfo desktop() {
  DeviceInfo info{.model = "Desktop",
                  .platformName = "Linux",
                  .platformVersion = "",
                  .appVersion = "",
                  .deviceId = "",
                  .architecture = "",
                  .pixelWidth = 640,
                  .pixelHeight = 1136,
                  .isSimulator = true};
  utsname system{};
  // Both fields stay empty when uname fails.
  if (uname(&system) == 0) {
    info.platformVersion = system.release;
    info.architecture = system.machine;
  }
  return info;
}

DeviceInfo phone(const char* model, const char* platform, const char* version, const char* arch, int w,
                 int h) {
  return DeviceInfo{.model = model,
                    .platformName = platform,
                    .platformVersion = version,
                    .appVersion = "",
                    .deviceId = "",
                    .architecture = arch,
                    .pixelWidth = w,
                    .pixelHeight = h,
                    .isSimulator = true};
}

const std::vector<Profile>& profiles() {
  // Built on the first call and kept, so uname runs once per process.
  static const std::vector<Profile> table = {
      {"desktop", desktop()},
      {"iphone3gs", phone("iPhone", "iPhone OS", "6.1.6", "armv7", 320, 480)},
      {"iphone4", phone("iPhone", "iPhone OS", "7.1.2", "armv7", 640, 960)},
      {"iphone5", phone("iPhone", "iPhone OS", "8.1", "arm64", 640, 1136)},
      {"iphone6", phone("iPhone", "iPhone OS", "8.1", "arm64", 750, 1334)},
      {"ipad", phone("iPad", "iPhone OS", "7.1.2", "armv7", 768, 1024)},
      {"ipad-retina", phone("iPad", "iPhone OS", "8.1", "arm64", 1536, 2048)},
      {"android", phone("Nexus 5", "Android", "4.4.4", "armeabi-v7a", 1080, 1920)},
      {"android-hvga", phone("GT-S5570", "Android", "2.3.6", "armeabi", 320, 480)},
      {"android-tablet", phone("Nexus 7", "Android", "4.4.4", "armeabi-v7a", 800, 1280)},
  };
  return table;
}

std::string makeDeviceId() {
  std::random_device entropy;
  std::string id;
  // Each of the four draws is padded to eight hex digits, so the id has 32 characters: 0x2a gives
  // 0000002a.
  for (int i = 0; i < 4; ++i) id += fmt::format("{:08x}", static_cast<std::uint32_t>(entropy()));
  return id;
}

// Accepts 1 to 128 printable ASCII characters, no spaces. Where char is signed, bytes above 127
// are negative and fail the first test; where it is unsigned they fail the second.
bool isUsableId(const std::string& id) {
  return !id.empty() && id.size() <= 128 &&
         std::all_of(id.begin(), id.end(), [](char c) { return c > ' ' && c < 127; });
}

}  // namespace

ContentArea contentAreaFor(const DeviceInfo& device) {
  // Height/width cut down to one decimal is 1.5 exactly when 1.5 <= h/w < 1.6; whole numbers keep
  // the edges exact.
  const long long w = device.pixelWidth;
  const long long h = device.pixelHeight;
  // 640x960 gives 9600 <= 9600 < 10240 and counts as 1.5; 800x1280 gives 12800 < 12800, which is
  // false, so it does not.
  const bool ratioOnePointFive = w > 0 && 15 * w <= 10 * h && 10 * h < 16 * w;
  // The ratio is tested before the iPad model, so an iPad with a 1.5 screen gets 680x1024 too.
  if ((device.model == "iPhone" && device.pixelHeight <= 960) || ratioOnePointFive) return {680, 1024};
  if (device.model == "iPad") return {768, 1024};
  return {640, 1136};
}

const std::vector<std::string>& deviceProfileNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> list;
    for (const auto& p : profiles()) list.emplace_back(p.name);
    return list;
  }();
  return names;
}

std::optional<DeviceInfo> deviceProfile(std::string_view name) {
  for (const auto& p : profiles()) {
    if (name == p.name) return p.info;
  }
  return std::nullopt;
}

std::string loadDeviceId(const std::filesystem::path& dataDir) {
  namespace fs = std::filesystem;
  const fs::path file = dataDir / "device_id";
  const SmallFile found = readSmallFile(file, 4096);
  if (found.state == SmallFile::State::unreadable) {
    // It may name the player's backend account: left exactly as it is, and not replaced.
    log::line("Cannot read the device id file {}: {}; this run uses a new id and leaves the file as it is",
              file.string(), found.error);
    return makeDeviceId();
  }
  if (found.state != SmallFile::State::missing) {
    // The saved file ends in a newline, which has to come off first: isUsableId refuses control
    // characters and would reject an id written below.
    std::string id = found.text;
    while (!id.empty() && (id.back() == '\n' || id.back() == '\r')) id.pop_back();
    // Text that came with another state is refused even if it looks like an id.
    if (found.state == SmallFile::State::read && isUsableId(id)) return id;
    const fs::path aside = Files::freeAsideName(file);
    std::error_code ec;
    fs::rename(file, aside, ec);
    log::line("Device id file {} holds no usable id; kept it as {} and made a new id", file.string(),
              aside.filename().string());
  }
  const std::string id = makeDeviceId();
  std::error_code ec;
  fs::create_directories(dataDir, ec);
  if (std::string error = writeFileAtomically(file, id + "\n"); !error.empty())
    log::line("Could not save the device id as {}: {}; it will change on the next run", file.string(), error);
  return id;
}

}  // namespace hv
