#pragma once
// What the game knows of the device it runs on, and the content area chosen from it.
//
//   auto info = deviceProfile("iphone5");           // named desktop stand-ins for real devices
//   info->deviceId = loadDeviceId(dataDir);
//   ContentArea area = contentAreaFor(*info);      // 680x1024, 768x1024 or 640x1136
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hv {

struct DeviceInfo {
  std::string model;            // "iPhone", "iPad", a phone's model name, "Desktop"
  std::string platformName;     // "iPhone OS", "Android", "Linux"
  std::string platformVersion;  // the system's version text
  std::string appVersion;       // the application's version text; empty in a development build
  std::string deviceId;         // stable per installation (see loadDeviceId)
  std::string architecture;     // processor architecture, e.g. "arm64", "x86_64"
  int pixelWidth = 640;         // screen size in pixels, portrait
  int pixelHeight = 1136;
  bool isSimulator = true;  // every desktop profile stands in for a device
};

struct ContentArea {
  int width = 640;
  int height = 1136;
  bool operator==(const ContentArea&) const = default;
};

// The logical content area for a device: 680x1024 for an iPhone at most 960 pixels high or any
// screen whose height/width, cut down to one decimal, is 1.5; 768x1024 for other iPads;
// 640x1136 for everything else.
ContentArea contentAreaFor(const DeviceInfo& device);

// The named desktop profiles ("desktop" first, the default); none for an unknown name.
const std::vector<std::string>& deviceProfileNames();
std::optional<DeviceInfo> deviceProfile(std::string_view name);

// The device id kept in dataDir/"device_id": read when present, else made once and saved, so it
// stays the same for one data directory across runs. A file without a usable id is kept aside as
// "device_id.corrupt[.N]" (it may name a backend account) and a new id is made; a file that cannot
// be read at all is left alone and this run gets a new id that is not saved.
std::string loadDeviceId(const std::filesystem::path& dataDir);

}  // namespace hv
