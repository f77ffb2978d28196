#include "platform/sdl/opaque_blocks.h"

#include <algorithm>
#include <cstring>

namespace hv {

OpaqueBlocks::OpaqueBlocks(const std::uint8_t* rgba, int width, int height, int pitch)
    : OpaqueBlocks(width, height) {
  addRows(rgba, 0, height, pitch);
}

OpaqueBlocks::OpaqueBlocks(int width, int height)
    : width_(width),
      height_(height),
      columns_((width + kBlock - 1) / kBlock),
      rows_((height + kBlock - 1) / kBlock),
      blocks_(std::size_t(columns_) * std::size_t(rows_), 0) {}

void OpaqueBlocks::addRows(const std::uint8_t* rgba, int firstRow, int rows, int pitch) {
  // The alpha byte of an RGBA32 pixel read as one 32-bit word, whatever the byte order.
  const std::uint8_t alphaBytes[4] = {0, 0, 0, 255};
  std::uint32_t alpha = 0;
  std::memcpy(&alpha, alphaBytes, 4);
  const std::uint64_t alphaPair = std::uint64_t(alpha) << 32 | alpha;
  const int fullBlocks = width_ / kBlock;
  const int last = std::min(height_, firstRow + rows);
  for (int y = std::max(0, firstRow); y < last; ++y) {
    std::uint8_t* blockRow = blocks_.data() + std::size_t(y / kBlock) * std::size_t(columns_);
    const std::uint8_t* p = rgba + std::size_t(y - firstRow) * std::size_t(pitch);
    // Four pixels (16 bytes) per block, read as two 64-bit words.
    for (int bx = 0; bx < fullBlocks; ++bx, p += 16) {
      std::uint64_t a, b;
      std::memcpy(&a, p, 8);
      std::memcpy(&b, p + 8, 8);
      blockRow[bx] |= std::uint8_t((((a | b) & alphaPair) != 0 ? kVisible : 0) |
                                   ((a & b & alphaPair) != alphaPair ? kTranslucent : 0));
    }
    for (int x = fullBlocks * kBlock; x < width_; ++x, p += 4) {
      if (p[3] != 0) blockRow[fullBlocks] |= kVisible;
      if (p[3] != 255) blockRow[fullBlocks] |= kTranslucent;
    }
  }
}

SDL_Rect OpaqueBlocks::visiblePart(SDL_Rect region) const {
  // Nothing is known of texels beyond the picture: such a region stays whole.
  if (region.x < 0 || region.y < 0 || region.w <= 0 || region.h <= 0 || region.x + region.w > width_ ||
      region.y + region.h > height_) {
    return region;
  }
  const int x1 = region.x + region.w, y1 = region.y + region.h;
  // Linear filtering at the region's edge reads a texel beyond it: blocks there count too.
  const int sx0 = std::max(region.x - 1, 0), sy0 = std::max(region.y - 1, 0);
  const int sx1 = std::min(x1 + 1, width_), sy1 = std::min(y1 + 1, height_);
  int bx0 = columns_, by0 = rows_, bx1 = -1, by1 = -1;
  for (int by = sy0 / kBlock; by <= (sy1 - 1) / kBlock; ++by) {
    const std::uint8_t* row = blocks_.data() + std::size_t(by) * std::size_t(columns_);
    for (int bx = sx0 / kBlock; bx <= (sx1 - 1) / kBlock; ++bx) {
      if (!(row[bx] & kVisible)) continue;
      bx0 = std::min(bx0, bx);
      bx1 = std::max(bx1, bx);
      by0 = std::min(by0, by);
      by1 = std::max(by1, by);
    }
  }
  const int vx0 = std::max(region.x, bx0 * kBlock - 1), vy0 = std::max(region.y, by0 * kBlock - 1);
  const int vx1 = std::min(x1, (bx1 + 1) * kBlock + 1), vy1 = std::min(y1, (by1 + 1) * kBlock + 1);
  if (bx1 < 0 || vx0 >= vx1 || vy0 >= vy1) return {region.x, region.y, 0, 0};
  return {vx0, vy0, vx1 - vx0, vy1 - vy0};
}

SDL_Rect OpaqueBlocks::opaquePart(SDL_Rect region) const {
  if (region.x < 0 || region.y < 0 || region.w <= 0 || region.h <= 0 || region.x + region.w > width_ ||
      region.y + region.h > height_) {
    return {region.x, region.y, 0, 0};
  }
  const int x1 = region.x + region.w, y1 = region.y + region.h;
  const int bx0 = region.x / kBlock, by0 = region.y / kBlock;
  const int bx1 = (x1 - 1) / kBlock + 1, by1 = (y1 - 1) / kBlock + 1;
  const int columns = bx1 - bx0;
  // The largest rectangle under a histogram, row by row: `height[i]` is how many opaque blocks
  // end in this row above column bx0 + i. Areas count texels inside the region.
  std::vector<int> height(std::size_t(columns) + 1, 0), stack;
  stack.reserve(std::size_t(columns) + 1);
  long long bestArea = 0;
  SDL_Rect best{region.x, region.y, 0, 0};
  for (int by = by0; by < by1; ++by) {
    const std::uint8_t* row = blocks_.data() + std::size_t(by) * std::size_t(columns_);
    for (int i = 0; i < columns; ++i) {
      height[std::size_t(i)] = row[bx0 + i] & kTranslucent ? 0 : height[std::size_t(i)] + 1;
    }
    stack.clear();
    for (int i = 0; i <= columns; ++i) {
      const int h = i < columns ? height[std::size_t(i)] : 0;
      while (!stack.empty() && height[std::size_t(stack.back())] >= h) {
        const int top = height[std::size_t(stack.back())];
        stack.pop_back();
        if (top == 0) continue;
        const int left = stack.empty() ? 0 : stack.back() + 1;
        // In texels, kept inside the region and inset by the texel linear filtering reaches.
        const int rx0 = std::max(region.x, (bx0 + left) * kBlock) + 1;
        const int rx1 = std::min(x1, (bx0 + i) * kBlock) - 1;
        const int ry0 = std::max(region.y, (by - top + 1) * kBlock) + 1;
        const int ry1 = std::min(y1, (by + 1) * kBlock) - 1;
        const long long area = rx1 > rx0 && ry1 > ry0 ? (long long)(rx1 - rx0) * (ry1 - ry0) : 0;
        if (area > bestArea) {
          bestArea = area;
          best = {rx0, ry0, rx1 - rx0, ry1 - ry0};
        }
      }
      stack.push_back(i);
    }
  }
  return best;
}

}  // namespace hv
