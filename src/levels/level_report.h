#pragma once
// The level checker's report: one line per level, then every error, then a total.
#include <filesystem>
#include <iosfwd>
#include <string>

#include "levels/level_definition.h"

namespace hv {

// "level   5  mud 16  rows 9  moves 18  obstacles mud 16, rock 4  stars 3000 6000 9000"
std::string levelSummaryLine(const LevelDefinition& level);

// Checks the whole catalogue in `dir`, writes the report and answers the exit status: 0 only without
// errors. The total says how many areas and levels the catalogue holds; with `complete`, a catalogue
// without all eleven areas of twelve levels is an error too (areas may be missing while they are
// being written, but not in a release).
int runLevelCheck(const std::filesystem::path& dir, std::ostream& out, bool complete = false);

}  // namespace hv
