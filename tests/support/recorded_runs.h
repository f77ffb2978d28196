#pragma once
// Autoplayer runs that write their replays into a folder, on the build's levels and with the
// game's version text, as `--autoplay --record DIR` would.
#include <cstdint>
#include <filesystem>

#include "app/version.h"
#include "autoplay/autoplayer.h"

namespace hv::test {

inline AutoplayOptions recordedRuns(int level, int runs, std::uint64_t seed,
                                    const std::filesystem::path& folder) {
  AutoplayOptions options{.level = level,
                          .runs = runs,
                          .seed = seed,
                          .levelsDir = std::filesystem::path(HARVORA_BUILD_DIR) / "res" / "levels"};
  options.recordDir = folder;
  options.version = appVersionText();
  return options;
}

}  // namespace hv::test
