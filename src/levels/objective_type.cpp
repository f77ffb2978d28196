/*
 * Translates objective types to their level file names and back through one table, so both
 * directions agree. Names must match exactly, including case.
 */
#include "levels/objective_type.h"

#include <array>
#include <utility>

namespace hv {
namespace {
constexpr std::array<std::pair<ObjectiveType, std::string_view>, 5> kNames{{
    {ObjectiveType::Score, "score"},
    {ObjectiveType::Mud, "mud"},
    {ObjectiveType::Weed, "weed"},
    {ObjectiveType::Unlock, "unlock"},
    {ObjectiveType::Drop, "drop"},
}};
}  // namespace

std::string_view objectiveTypeName(ObjectiveType type) {
  for (const auto& [t, name] : kNames) {
    if (t == type) return name;
  }
  // Reached only for a value outside the enum, as the table names all five types.
  return "score";
}

std::optional<ObjectiveType> objectiveTypeFromName(std::string_view name) {
  for (const auto& [t, n] : kNames) {
    if (n == name) return t;
  }
  return std::nullopt;
}

}  // namespace hv
