/*
 * Turns a folder of area files into a checked list of levels, or into a list of everything wrong
 * with it. `scanLevelCatalogue` finds the files, reads them in area order, and has each record
 * parsed and validated, while every step appends to one shared error list. `loadLevelCatalogue`
 * builds on that scan and gives out a catalogue only when the list stayed empty.
 */
#include "levels/level_catalogue_loader.h"

#include <fmt/format.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "levels/level_parser.h"
#include "levels/level_validator.h"
#include "platform/json_reader.h"

namespace hv {
namespace {

namespace fs = std::filesystem;

// Area number by file, for the files that look like area files; misnamed ones are errors.
std::map<int, fs::path> findAreaFiles(const fs::path& dir, std::vector<LevelError>& errors) {
  // The map sorts by area number, whatever order the folder is listed in; the scan relies on this
  // to append levels in number order.
  std::map<int, fs::path> areas;
  // Two patterns tell a misnamed area file from an unrelated one. "notes.txt" fails the loose
  // pattern and is skipped silently; "area5.json" or "Area05.json" passes it but fails the strict
  // one, gets area 0 and is reported. "area12.json" passes both, yet 12 is above `kAreaCount`
  // (11), so it is reported too.
  static const std::regex looksLikeArea(R"(area.*\.json)", std::regex::icase);
  static const std::regex areaName(R"(area(\d\d)\.json)");
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    if (!std::regex_match(name, looksLikeArea)) continue;
    std::smatch match;
    const int area = std::regex_match(name, match, areaName) ? std::stoi(match[1].str()) : 0;
    if (area < 1 || area > kAreaCount) {
      errors.push_back({name, 0, "",
                        fmt::format("not an area file: the areas are {} to {}", areaFileName(1),
                                    areaFileName(kAreaCount))});
      continue;
    }
    areas[area] = entry.path();
  }
  if (ec)
    errors.push_back({dir.string(), 0, "", fmt::format("cannot list the level folder: {}", ec.message())});
  return areas;
}

// Far more than an area of twelve levels takes; a larger file is refused before it is read.
constexpr std::uintmax_t kMaxAreaFileBytes = 8u << 20;

std::optional<nlohmann::json> readAreaFile(const fs::path& path, const std::string& file,
                                           std::vector<LevelError>& errors) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(path, ec);
  // When the size cannot be read, the check is passed over and opening the file decides.
  if (!ec && size > kMaxAreaFileBytes) {
    errors.push_back(
        {file, 0, "",
         fmt::format("is {} bytes; an area file may hold at most {} bytes", size, kMaxAreaFileBytes)});
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    errors.push_back({file, 0, "", "cannot be opened"});
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  JsonRead parsed = readJson(text.str());
  if (!parsed.value) {
    errors.push_back({file, 0, "", fmt::format("is not valid JSON: {}", parsed.error)});
    return std::nullopt;
  }
  return std::move(parsed.value);
}

}  // namespace

// A 64-bit FNV-1a hash: each byte is mixed in by xor, then the product wraps modulo 2^64. The cast
// to `uint8_t` matters where `char` is signed, since bytes above 127 would otherwise be
// sign-extended and change the result.
std::string dataChecksum(std::string_view bytes) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : bytes) {
    hash ^= std::uint8_t(c);
    hash *= 1099511628211ull;
  }
  // Padding with zeros keeps the text at 16 digits even for a small hash.
  return fmt::format("{:016x}", hash);
}

std::string areaFileName(int area) {
  // Two digits, as the strict pattern in `findAreaFiles` expects: area 3 gives "area03.json".
  return fmt::format("area{:02}.json", area);
}

// Collects as many errors as it can in one pass instead of stopping at the first; only a missing
// folder or one without area files ends it early. The levels may therefore be incomplete whenever
// `errors` is not empty.
LevelScan scanLevelCatalogue(const fs::path& dir) {
  LevelScan scan;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    scan.errors.push_back({dir.string(), 0, "", "the level folder does not exist"});
    return scan;
  }
  const std::map<int, fs::path> areas = findAreaFiles(dir, scan.errors);
  if (areas.empty()) {
    scan.errors.push_back(
        {dir.string(), 0, "", fmt::format("holds no area files ({} ...)", areaFileName(1))});
    return scan;
  }
  // Level numbers follow from the area's place, so areas may only be missing at the end.
  const int lastArea = areas.rbegin()->first;
  for (int area = 1; area < lastArea; ++area) {
    if (areas.count(area) == 0) {
      scan.errors.push_back(
          {areaFileName(area), 0, "",
           fmt::format("is missing but {} exists: every area before the last one written must be "
                       "there, or the later levels would get the wrong numbers",
                       areaFileName(lastArea))});
    }
  }

  // The checksum reads the data as parsed: its keys sorted and compact, so only a change of the
  // levels themselves changes it.
  std::string data;
  for (const auto& [area, path] : areas) {
    const std::string file = areaFileName(area);
    std::optional<nlohmann::json> records = readAreaFile(path, file, scan.errors);
    if (!records) continue;
    // The file name and line breaks keep areas apart, so the same records under another area
    // number give a different checksum.
    data += file + '\n' + records->dump() + '\n';
    if (!records->is_array()) {
      scan.errors.push_back({file, 0, "", "must be an array [...] of level records"});
      continue;
    }
    const auto count = static_cast<int>(records->size());
    // With area 3 as the last one, 5 levels are accepted there but not in area 2; 0 or 13 levels
    // are an error in either.
    if (count > kLevelsPerArea || count == 0 || (count < kLevelsPerArea && area != lastArea)) {
      scan.errors.push_back(
          {file, 0, "",
           fmt::format("holds {} levels; an area holds {} (only the last area written may hold fewer)", count,
                       kLevelsPerArea)});
    }
    // A wrong count does not skip the file: its records are still checked, up to twelve, so their
    // own errors show in the same run.
    for (int i = 0; i < count && i < kLevelsPerArea; ++i) {
      // Record i = 4 of area 3 becomes level 12 * 2 + 4 + 1 = 29.
      const int number = kLevelsPerArea * (area - 1) + i + 1;
      ParsedLevel parsed =
          parseLevelDefinition((*records)[static_cast<std::size_t>(i)], file, number, scan.errors);
      // Validation has to come before the next line, which moves the level out of `parsed`.
      validateLevel(parsed, file, scan.errors);
      scan.levels.push_back({std::move(parsed.level), file});
    }
  }
  scan.checksum = dataChecksum(data);
  return scan;
}

LevelLoadResult loadLevelCatalogue(const fs::path& dir) {
  LevelScan scan = scanLevelCatalogue(dir);
  LevelLoadResult result;
  result.errors = std::move(scan.errors);
  // All or nothing: a single error leaves `catalogue` unset, and the caller gets the errors
  // instead.
  if (!result.errors.empty()) return result;
  LevelCatalogue catalogue;
  catalogue.levels.reserve(scan.levels.size());
  for (auto& scanned : scan.levels) catalogue.levels.push_back(std::move(scanned.level));
  catalogue.checksum = std::move(scan.checksum);
  result.catalogue = std::move(catalogue);
  return result;
}

}  // namespace hv
