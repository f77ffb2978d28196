#pragma once
// Fill filters and mask preparation on RGBA8 pixels (row-major, 4 bytes a pixel), done once on the
// CPU when a filtered picture is first drawn and then cached as a texture.
#include <cstddef>
#include <cstdint>

#include "platform/display/display_object.h"

namespace hv::pixels {

// Greyscale: luma (Rec. 601 weights) in every channel. Desaturate: a mix towards that grey by
// `intensity`. Exposure: colours times 2^stops, clamped. Alpha is kept.
void applyFillEffect(std::uint8_t* rgba, std::size_t count, const FillEffect& effect);

// A mask picture: white shows, black hides. Turns it into white pixels whose alpha is the
// luminance times the picture's own alpha.
void luminanceToAlpha(std::uint8_t* rgba, std::size_t count);

// Read-backs of targets cleared transparent hold premultiplied colour; this makes it straight.
void unpremultiply(std::uint8_t* rgba, std::size_t count);

}  // namespace hv::pixels
