/*
 * Keeps one folder on disk per name for the life of the process and writes input files. The first
 * request for a name makes the folder empty and remembers it in a static map; later requests
 * return the same path with whatever has been written there since. The map's destructor removes
 * the folders at a normal exit.
 */
#include "fuzz_support.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

namespace hv::fuzz {

namespace {

struct Scratch {
  std::map<std::string, std::filesystem::path, std::less<>> folders;
  ~Scratch() {
    // The overload with an error code reports failure without throwing, so a folder that cannot be
    // removed does not end the process from a destructor.
    std::error_code ec;
    for (const auto& [name, path] : folders) std::filesystem::remove_all(path, ec);
  }
};

Scratch& scratchFolders() {
  static Scratch folders;
  return folders;
}

}  // namespace

const std::filesystem::path& scratch(std::string_view name) {
  auto& folders = scratchFolders().folders;
  if (auto it = folders.find(name); it != folders.end()) return it->second;
  // Memory-backed when the system has it: targets write a file for every input.
  std::error_code ec;
  const std::filesystem::path base =
      std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : std::filesystem::temp_directory_path();
  auto path = base / ("harvora-fuzz-" + std::string(name) + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(path);
  std::filesystem::create_directories(path);
  // A std::map does not move its elements, so the reference stays valid as other names are added.
  return folders.emplace(std::string(name), path).first->second;
}

void writeFile(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void writeFile(const std::filesystem::path& path, std::string_view text) {
  writeFile(path, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

}  // namespace hv::fuzz
