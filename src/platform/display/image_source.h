#pragma once
// Where an image's pixels come from: a loose file, a frame of a sprite sheet, a capture, or the
// placeholder shown for a name that resolved to nothing. The size is known without loading pixels.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hv {

// RGBA8 pixels, row-major, tightly packed (a capture of a group). Empty `rgba` with a size: the
// pixels live only in the renderer that made the capture.
struct PixelBuffer {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
};

struct ImageSource {
  enum class Kind { File, SheetFrame, Pixels, Placeholder };
  Kind kind = Kind::Placeholder;
  std::string name;  // logical name: "graphics/sparkle2.png", or the frame name "close_btn"
  std::string path;  // file on disk holding the pixels (the sheet's PNG for frames)
  int srcX = 0, srcY = 0, srcW = 0, srcH = 0;  // region of `path` to show
  float width = 0, height = 0;                 // size in content units
  std::shared_ptr<const PixelBuffer> pixels;   // Kind::Pixels only

  bool isPlaceholder() const { return kind == Kind::Placeholder; }
};

}  // namespace hv
