#pragma once
// Loads the level catalogue from the area files area01.json ... area11.json of one folder.
//
//   LevelLoadResult result = loadLevelCatalogue(resources / "levels");
//   if (!result.catalogue) for (const auto& e : result.errors) log::line("{}", e.text());
//
// Areas may be missing from the end while the catalogue is being written; the levels that
// exist load. A catalogue with any error is not handed out at all.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "levels/level_catalogue.h"
#include "levels/level_error.h"

namespace hv {

struct LevelLoadResult {
  std::optional<LevelCatalogue> catalogue;  // none when errors is not empty
  std::vector<LevelError> errors;
};

struct ScannedLevel {
  LevelDefinition level;  // as far as it could be read
  std::string file;
};

// Everything found in the folder, broken levels included, with every problem; for the level checker.
struct LevelScan {
  std::vector<ScannedLevel> levels;
  std::vector<LevelError> errors;
  std::string checksum;  // of the area files' data, whatever their spacing or key order
};

// FNV-1a over the bytes, as 16 hex digits.
std::string dataChecksum(std::string_view bytes);

// "area01.json" for area 1.
std::string areaFileName(int area);

LevelScan scanLevelCatalogue(const std::filesystem::path& dir);

LevelLoadResult loadLevelCatalogue(const std::filesystem::path& dir);

}  // namespace hv
