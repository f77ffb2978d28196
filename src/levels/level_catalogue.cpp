/*
 * Finds levels by their number, counted from 1, and answers nullptr outside the list.
 */
#include "levels/level_catalogue.h"

namespace hv {

const LevelDefinition* LevelCatalogue::level(int n) const {
  if (n < 1 || n > count()) return nullptr;
  return &levels[static_cast<std::size_t>(n - 1)];
}

int LevelCatalogue::count() const {
  return static_cast<int>(levels.size());
}

}  // namespace hv
