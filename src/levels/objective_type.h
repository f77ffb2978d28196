#pragma once
// The five objective kinds of a level and their names in the level files.
#include <optional>
#include <string_view>

namespace hv {

enum class ObjectiveType { Score, Mud, Weed, Unlock, Drop };

// "score", "mud", "weed", "unlock" or "drop".
std::string_view objectiveTypeName(ObjectiveType type);

// The kind named by a level file's GameInfo.type, or none for any other text.
std::optional<ObjectiveType> objectiveTypeFromName(std::string_view name);

}  // namespace hv
