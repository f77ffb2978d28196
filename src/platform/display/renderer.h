#pragma once
// What the runtime needs of a drawing backend. A run that draws nothing has no renderer.
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "platform/display/image_source.h"
#include "platform/geometry.h"

namespace hv {

class DisplayObject;
class Stage;

class Renderer {
 public:
  virtual ~Renderer() = default;
  // Draws the whole tree (the frame is shown by present()).
  virtual void draw(Stage& stage) = 0;
  virtual void present() = 0;
  // The pixels of the last drawn frame, content-sized.
  virtual std::optional<PixelBuffer> readPixels() = 0;
  // Draws `object` and its children alone into a picture of `region` (content units).
  virtual std::shared_ptr<const PixelBuffer> capture(DisplayObject& object, const Bounds& region) = 0;
  // A capture's pixels, straight alpha, read back when the renderer still holds them.
  virtual std::optional<PixelBuffer> readCapture(const PixelBuffer& picture) = 0;
  // Pictures not on screen yet but about to be (see Display::showSoon); a renderer that loads
  // pictures when first drawn may load these ahead. The next call replaces the list.
  virtual void showSoon(const std::vector<ImageSource>& pictures) { (void)pictures; }
  // The sprite sheets the screen draws now or is about to (see Display::useSheets), by their
  // logical names. The next call replaces the list.
  virtual void useSheets(const std::vector<std::string>& sheets) { (void)sheets; }
  // True when each of these sheets is a whole texture (or cannot be read), so drawing it waits for
  // no decoding.
  virtual bool sheetsReady(const std::vector<std::string>& sheets) const {
    (void)sheets;
    return true;
  }
  // True when the pictures of the last showSoon are all textures (or cannot be read).
  virtual bool soonShownReady() const { return true; }
  // Decodes now what of the sheets in use is not a texture yet (for a display that does not wait for
  // sheets over frames, see Display::setWaitsForSheets).
  virtual void finishSheets() {}
  // A new scene has replaced the one on screen: what the next frame does not draw (the last scene's
  // pictures and texts) need not be kept.
  virtual void sceneChanged() {}
};

// Writes RGBA pixels to a PNG file; false (and a log line) when it cannot.
bool writePng(const PixelBuffer& pixels, const std::filesystem::path& file);
// Writes RGBA pixels to a JPEG file (alpha dropped); false (and a log line) when it cannot.
bool writeJpeg(const PixelBuffer& pixels, const std::filesystem::path& file, int quality = 85);

}  // namespace hv
