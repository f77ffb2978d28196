#pragma once
// Checks that a parsed level makes sense on its board: cells inside it, one piece per cell,
// an objective that the map can meet, tutorial cells and fixed pieces where they can act.
#include <string>
#include <vector>

#include "levels/level_error.h"
#include "levels/level_parser.h"

namespace hv {

// Appends one error per problem; checks that depend on a field listed in brokenFields are skipped.
void validateLevel(const ParsedLevel& parsed, const std::string& file, std::vector<LevelError>& errors);

}  // namespace hv
