#pragma once
// Every level of the game, level n at index n - 1. Made once at start-up and never changed.
#include <string>
#include <vector>

#include "levels/level_definition.h"

namespace hv {

inline constexpr int kAreaCount = 11;
inline constexpr int kLevelsPerArea = 12;

struct LevelCatalogue {
  std::vector<LevelDefinition> levels;
  // A fingerprint of the level data the catalogue was read from (16 hex digits; empty for a
  // catalogue made in code). A recorded attempt names it, so a replay knows the levels changed.
  std::string checksum;

  // The level of that number, or nullptr when there is none (below 1 or beyond the written areas).
  const LevelDefinition* level(int n) const;
  int count() const;
};

}  // namespace hv
