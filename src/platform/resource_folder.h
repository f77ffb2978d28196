#pragma once
// Where a run finds its resources: never at a path of the build, always relative to the binary or
// in the installed data folder.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace hv {

// The folders looked in, in order: res/ beside the binary (a build tree), the installed data folder
// seen from the binary (an install, wherever its prefix was moved), and the installed data folder
// of the prefix the build was configured with.
std::vector<std::filesystem::path> resourceDirCandidates(const std::filesystem::path& binaryDir);
// The first of `candidates` that holds a resource index; none when none does.
std::optional<std::filesystem::path> firstResourceDir(const std::vector<std::filesystem::path>& candidates);
// The resource folder of this binary; none when no candidate holds one.
std::optional<std::filesystem::path> defaultResourceDir();
// The error for a run that found no resources, naming every folder it looked in.
std::string noResourcesText();

}  // namespace hv
