#pragma once
// Which 4x4 blocks of a picture hold any pixel that is not fully transparent. Such pixels add
// nothing under normal or additive blending, so a quad can skip the empty margins of its frame
// and the rasteriser fills fewer pixels, with the same picture on screen.
#include <SDL.h>

#include <cstdint>
#include <vector>

namespace hv {

class OpaqueBlocks {
 public:
  static constexpr int kBlock = 4;

  OpaqueBlocks() = default;
  // From RGBA32 pixels (alpha in the fourth byte).
  OpaqueBlocks(const std::uint8_t* rgba, int width, int height, int pitch);
  // Empty, for a picture whose rows come in strips through addRows.
  OpaqueBlocks(int width, int height);
  // Rows `firstRow` to `firstRow + rows` of the picture, RGBA32 with `pitch` bytes a row.
  void addRows(const std::uint8_t* rgba, int firstRow, int rows, int pitch);

  // The part of `region` that can show anything: the bounding box of its non-empty blocks grown
  // by the one texel linear filtering reaches, kept inside the region. Empty (w = 0) when the
  // region is wholly transparent.
  SDL_Rect visiblePart(SDL_Rect region) const;

 private:
  int width_ = 0, height_ = 0, columns_ = 0, rows_ = 0;
  std::vector<std::uint8_t> blocks_;  // 1 where a block has a visible pixel
};

}  // namespace hv
