#pragma once
// A picture from a file, a sheet frame or a capture. `color` tints it (white = unchanged).
#include "platform/display/display_object.h"
#include "platform/display/image_source.h"

namespace hv {

class Image : public DisplayObject {
 public:
  explicit Image(ImageSource source) : DisplayObject(Type::Image), source_(std::move(source)) {
    width_ = source_.width;
    height_ = source_.height;
  }

  const ImageSource& source() const { return source_; }
  void setSource(ImageSource source) { source_ = std::move(source); }

  float width() const override { return width_; }
  float height() const override { return height_; }
  // Shows the picture stretched to this size (content units).
  void setSize(float w, float h) {
    width_ = w;
    height_ = h;
  }

  Color color;

 private:
  ImageSource source_;
  float width_, height_;
};

// A mask's picture: white shows, black hides, outside the picture hides.
class ImageMask {
 public:
  explicit ImageMask(ImageSource source) : source_(std::move(source)) {}
  const ImageSource& source() const { return source_; }
  float width() const { return source_.width; }
  float height() const { return source_.height; }

 private:
  ImageSource source_;
};

}  // namespace hv
