#pragma once
// Which 4x4 blocks of a picture hold any pixel that is not fully transparent, and which hold only
// fully opaque ones. Transparent pixels add nothing under normal or additive blending, so a quad
// can skip the empty margins of its frame; opaque ones under normal blending simply replace what
// lies beneath, so that part of a quad can be drawn without blending. Either way the rasteriser
// does less work, with the same picture on screen.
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
  // The largest rectangle of `region` made of fully opaque blocks, inset by one texel so that
  // linear filtering inside it never reads a texel that is not opaque. Empty (w = 0) when there is
  // none, and for a region reaching beyond the picture.
  SDL_Rect opaquePart(SDL_Rect region) const;

 private:
  int width_ = 0, height_ = 0, columns_ = 0, rows_ = 0;
  static constexpr std::uint8_t kVisible = 1;      // a pixel of the block is not fully transparent
  static constexpr std::uint8_t kTranslucent = 2;  // a pixel of the block is not fully opaque
  std::vector<std::uint8_t> blocks_;
};

}  // namespace hv
