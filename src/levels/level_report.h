#pragma once
// The level checker's report: one line per level, then every error, then a total.
#include <filesystem>
#include <iosfwd>
#include <string>

#include "levels/level_definition.h"

namespace hv {

// "level   5  mud 16  rows 9  moves 18  obstacles mud 16, rock 4  stars 3000 6000 9000"
std::string levelSummaryLine(const LevelDefinition& level);

// Checks the whole catalogue in `dir`, writes the report and answers the exit status: 0 only without errors.
int runLevelCheck(const std::filesystem::path& dir, std::ostream& out);

}  // namespace hv
