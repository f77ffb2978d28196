#pragma once
// The picture shown from the first frame until the splash screen gives way, and the height at
// which the splash places its activity indicator; both depend on the device's screen.
#include <memory>
#include <string>

#include "platform/device.h"
#include "platform/display/group.h"
#include "platform/display/image.h"
#include "platform/display/resources.h"

namespace hv {

struct LaunchPicture {
  std::string picture;  // a loose picture file, so it draws before the sprite sheets are ready
  float indicatorPos = 950;
};

// iPhone screens 960 or 480 pixels high, iPads 1024 or 2048 high; every other screen the tall one.
LaunchPicture launchPictureFor(const DeviceInfo& device);

// The picture centred in `parent` and stretched over the whole content area.
std::shared_ptr<Image> placeLaunchPicture(Group& parent, const Resources& resources, Size content,
                                          const std::string& picture);

}  // namespace hv
