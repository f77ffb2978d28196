#pragma once
// What the fuzz targets share: one scratch folder per process, files written into it, and the
// entry point every target defines (libFuzzer's, or the corpus replayer's in builds without it).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace hv::fuzz {

// A fresh folder of this process, removed at exit; `name` keeps the targets' folders apart.
const std::filesystem::path& scratch(std::string_view name);

// Writes `size` bytes as the file `path`, replacing it.
void writeFile(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size);
void writeFile(const std::filesystem::path& path, std::string_view text);

}  // namespace hv::fuzz
