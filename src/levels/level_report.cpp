/*
 * Prints a check of the level folder: one line per scanned level, then the errors, then the
 * totals. runLevelCheck takes all of it from a single scanLevelCatalogue call and, when a full
 * catalogue is asked for, adds its own error to the scan's list before printing.
 */
#include "levels/level_report.h"

#include <fmt/format.h>

#include <map>
#include <ostream>
#include <set>

#include "levels/level_catalogue_loader.h"

namespace hv {
namespace {

// Counts per object word, in the order the words are recognised.
std::string obstacleList(const LevelDefinition& level) {
  // Keyed by the numeric value of the kind, so the sorted map yields the enum's order whatever the
  // order of the cells.
  std::map<int, int> counts;
  for (const MapCell& cell : level.map) {
    for (const MapObject& object : cell.objects) ++counts[static_cast<int>(object.kind)];
  }
  std::string list;
  for (const auto& [kind, n] : counts) {
    if (!list.empty()) list += ", ";
    list += fmt::format("{} {}", mapObjectWord(static_cast<MapObjectKind>(kind)), n);
  }
  return list.empty() ? "none" : list;
}

}  // namespace

std::string levelSummaryLine(const LevelDefinition& level) {
  const LevelGameInfo& info = level.GameInfo;
  std::string objective = fmt::format("{} {}", objectiveTypeName(info.type), info.amount);
  if (info.type == ObjectiveType::Drop) {
    objective += " (columns";
    for (int column : info.dropColumns) objective += fmt::format(" {}", column);
    objective += ")";
  }
  std::string rows = fmt::format("{}", level.levelSize);
  // The top row appears only where it differs from the size, as in "12 (top 9)".
  if (level.topRow != level.levelSize) rows += fmt::format(" (top {})", level.topRow);
  std::string moves = fmt::format("{}", level.Moves);
  if (level.number >= 1 && level.number <= 4) moves += " (hidden)";
  return fmt::format("level {:>3}  {:<20} rows {:<9} moves {:<13} obstacles {:<40} stars {} {} {}",
                     level.number, objective, rows, moves, obstacleList(level), level.Stars[0],
                     level.Stars[1], level.Stars[2]);
}

int runLevelCheck(const std::filesystem::path& dir, std::ostream& out, bool complete) {
  LevelScan scan = scanLevelCatalogue(dir);
  std::set<std::string> files;
  // Files are known only through their levels, so one that yielded no level counts as missing.
  for (const ScannedLevel& scanned : scan.levels) files.insert(scanned.file);
  if (complete && !(files.size() == std::size_t(kAreaCount) &&
                    scan.levels.size() == std::size_t(kAreaCount * kLevelsPerArea))) {
    std::string missing;
    for (int area = 1; area <= kAreaCount; ++area) {
      if (files.count(areaFileName(area))) continue;
      missing += missing.empty() ? "" : ", ";
      missing += areaFileName(area);
    }
    // Goes into the scan's own list, so it is printed, counted in the totals and turns the result
    // to 1. The folder takes the file's place, and level 0 keeps a level number out of the text.
    scan.errors.push_back({dir.string(), 0, "",
                           fmt::format("holds {} of the {} areas and {} of the {} levels{}{}", files.size(),
                                       kAreaCount, scan.levels.size(), kAreaCount * kLevelsPerArea,
                                       missing.empty() ? "" : ": missing ", missing)});
  }
  for (const ScannedLevel& scanned : scan.levels) out << levelSummaryLine(scanned.level) << '\n';
  for (const LevelError& error : scan.errors) out << "error: " << error.text() << '\n';
  out << fmt::format("{} areas, {} levels, {} errors\n", files.size(), scan.levels.size(),
                     scan.errors.size());
  // 0 when no error was found, otherwise 1.
  return scan.errors.empty() ? 0 : 1;
}

}  // namespace hv
