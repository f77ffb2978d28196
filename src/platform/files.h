#pragma once
// The game's three directories and its JSON save files.
//
//   Files files({.resourceDir = "res", .documentsDir = dataDir});
//   files.save("player_data.json", record);       // atomic: old file or new file, never half
//   auto record = files.load("player_data.json");  // nullopt when missing or corrupt
//
// Documents hold the player's saves; a file there that cannot be read as JSON is reported and
// kept aside as "NAME.corrupt" (or "NAME.corrupt.N" when older ones exist), never overwritten.
#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <optional>
#include <string_view>

namespace hv {

class Files {
 public:
  struct Options {
    std::filesystem::path resourceDir{};   // the build's res/ folder; read only
    std::filesystem::path documentsDir{};  // empty: the XDG data home, see defaultDocumentsDir()
    std::filesystem::path temporaryDir{};  // empty: a per-user folder under the system temp dir
  };

  explicit Files(Options options);

  const std::filesystem::path& documentsDir() const { return documentsDir_; }
  const std::filesystem::path& temporaryDir() const { return temporaryDir_; }
  const std::filesystem::path& resourceDir() const { return resourceDir_; }

  std::filesystem::path documentsPath(std::string_view name) const { return documentsDir_ / name; }
  std::filesystem::path temporaryPath(std::string_view name) const { return temporaryDir_ / name; }
  std::filesystem::path resourcePath(std::string_view name) const { return resourceDir_ / name; }

  bool exists(std::string_view name) const;

  // Reads a JSON file of the documents directory. Missing: nullopt, silently. Unreadable or not
  // JSON: nullopt, one log line with the path, and the file is moved aside so the next save
  // cannot destroy it.
  std::optional<nlohmann::json> load(std::string_view name) const;

  // Writes through "NAME.tmp" in the same directory, flushed to disk, then renamed over NAME.
  // Returns false (and logs why, with the path) when anything fails; the old file then stays.
  bool save(std::string_view name, const nlohmann::json& value) const;

  // Copies a documents file to a free "NAME.corrupt[.N]" name and leaves the original in place,
  // for callers that found a JSON file with unsound fields and will save a repaired one.
  std::optional<std::filesystem::path> keepAside(std::string_view name) const;

  // $XDG_DATA_HOME/harvora when that is an absolute path, otherwise $HOME/.local/share/harvora.
  static std::filesystem::path defaultDocumentsDir();
  static std::filesystem::path documentsDirFrom(const char* xdgDataHome, const char* home);

  // The first of NAME.corrupt, NAME.corrupt.1, NAME.corrupt.2, ... that does not exist.
  static std::filesystem::path freeAsideName(const std::filesystem::path& file);

 private:
  std::filesystem::path resourceDir_;
  std::filesystem::path documentsDir_;
  std::filesystem::path temporaryDir_;
};

}  // namespace hv
