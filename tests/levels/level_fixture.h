#pragma once
// Level folders for the loader tests: a fresh temporary folder per test, filled with area files.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace hv::testing_levels {

// A valid score level with mud, a rock and a tutorial, to be broken one field at a time.
nlohmann::json validLevel();

class LevelFolder {
 public:
  const std::filesystem::path& path() const { return dir_.path(); }
  // Writes `text` as the named file (as "area01.json").
  void write(const std::string& file, const std::string& text) const;
  // Writes an area file holding `count` copies of `level`.
  void writeArea(int area, const nlohmann::json& level, int count = 12) const;

 private:
  test::TempDir dir_;
};

}  // namespace hv::testing_levels
