#pragma once
// Turns a recipe into samples: its layers, its score (a loop is rendered seamless), echo and normalising.
#include "recipe.h"
#include "stereo_buffer.h"

namespace hv::sfx {

class Renderer {
 public:
  explicit Renderer(const RecipeFile& file) : file_(file) {}

  // The finished sound, peak-normalised; a one-shot sound is trimmed of its silent tail.
  StereoBuffer render(const Recipe& recipe) const;

 private:
  std::size_t renderScore(const Recipe& recipe, StereoBuffer& out, std::size_t& loopFrames) const;
  std::size_t framesOf(double ms) const;

  const RecipeFile& file_;
};

}  // namespace hv::sfx
