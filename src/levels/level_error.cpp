/*
 * Joins the known parts of a problem's place with commas before the message; with no place known,
 * the message stands alone.
 */
#include "levels/level_error.h"

#include <fmt/format.h>

namespace hv {

std::string LevelError::text() const {
  std::string where = file;
  if (level > 0) where += fmt::format("{}level {}", where.empty() ? "" : ", ", level);
  if (!field.empty()) where += fmt::format("{}{}", where.empty() ? "" : ", ", field);
  if (where.empty()) return message;
  return fmt::format("{}: {}", where, message);
}

}  // namespace hv
