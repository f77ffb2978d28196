#include "shell/launch_picture.h"

namespace hv {

LaunchPicture launchPictureFor(const DeviceInfo& device) {
  if (device.platformName == "iPhone OS") {
    switch (device.pixelHeight) {
      case 960:
        return {"Default@2x.png", 920};
      case 480:
        return {"Default.png", 920};
      case 1024:
      case 2048:
        return {"Default-Portrait.png", 900};
      default:
        break;
    }
  }
  return {"Default-568h@2x.png", 950};
}

std::shared_ptr<Image> placeLaunchPicture(Group& parent, const Resources& resources, Size content,
                                          const std::string& picture) {
  auto image = make<Image>(&parent, resources.image(picture));
  image->name = "launch_picture";
  image->x = content.width / 2;
  image->y = content.height / 2;
  if (image->width() > 0 && image->height() > 0) {
    image->xScale = content.width / image->width();
    image->yScale = content.height / image->height();
  }
  return image;
}

}  // namespace hv
