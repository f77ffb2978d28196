#pragma once
// Reads one LevelDefinition record of an area file, checking every field's presence and type.
#include <nlohmann/json_fwd.hpp>

#include <set>
#include <string>
#include <vector>

#include "levels/level_definition.h"
#include "levels/level_error.h"

namespace hv {

struct ParsedLevel {
  LevelDefinition level;               // the fields that could be read; defaults elsewhere
  std::set<std::string> brokenFields;  // top-level fields (and "GameInfo.type") that could not be read
};

// Appends one error per problem to `errors`, naming `file`, `number` and the field.
ParsedLevel parseLevelDefinition(const nlohmann::json& record, const std::string& file, int number,
                                 std::vector<LevelError>& errors);

}  // namespace hv
