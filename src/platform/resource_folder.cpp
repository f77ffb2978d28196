/*
 * Builds the ordered list of possible resource folders and picks the first one that qualifies. The
 * error text builds its list with the same function, so it names the folders the search tried.
 */
#include "platform/resource_folder.h"

#include <fmt/format.h>

#include "platform/display/resources.h"
#include "platform/sdl/base_path.h"

#include "install_layout.h"

namespace hv {

std::vector<std::filesystem::path> resourceDirCandidates(const std::filesystem::path& binaryDir) {
  std::vector<std::filesystem::path> dirs;
  // Without a known binary folder, res would be taken relative to the working directory, so just
  // the installed folder is left.
  if (!binaryDir.empty()) {
    dirs.push_back(binaryDir / "res");
    dirs.push_back((binaryDir / install::dataDirFromBinary).lexically_normal());
  }
  dirs.emplace_back(install::dataDir);
  return dirs;
}

std::optional<std::filesystem::path> firstResourceDir(const std::vector<std::filesystem::path>& candidates) {
  for (const auto& dir : candidates) {
    if (Resources::isResourceDir(dir)) return dir;
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> defaultResourceDir() {
  return firstResourceDir(resourceDirCandidates(executableDir()));
}

std::string noResourcesText() {
  std::string looked;
  for (const auto& dir : resourceDirCandidates(executableDir())) {
    looked += (looked.empty() ? "" : ", ") + dir.string();
  }
  return fmt::format("no game resources found (looked in {}); give their folder with --res", looked);
}

}  // namespace hv
