#pragma once
// Reads one index file of the build's resource directory (res/<name>.index.json) for the asset tests.
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace hv::test {

inline std::filesystem::path resourceDir() {
  return std::filesystem::path(HARVORA_BUILD_DIR) / "res";
}

// The parsed index, or null JSON when the file is missing or broken.
inline nlohmann::json readIndex(const std::string& name) {
  std::ifstream in(resourceDir() / (name + ".index.json"));
  if (!in) return nullptr;
  return nlohmann::json::parse(in, nullptr, false);
}

}  // namespace hv::test
