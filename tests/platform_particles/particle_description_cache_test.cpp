#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/display/resources.h"
#include "platform/log.h"
#include "platform/particles/particle_description.h"

namespace hv {
namespace {

namespace fs = std::filesystem;

// A description is parsed once per file: a burst that loads it again gets the parsed copy while
// the file is unchanged, and the new contents once it has been written again.
TEST(ParticleDescriptionCacheTest, ParsedOnceUntilTheFileChanges) {
  struct Case {
    std::string name;
    bool touched;  // the second write moves the modification time on
    int expectedMax;
  };
  const Case cases[] = {{"same file again", false, 60}, {"file rewritten", true, 90}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file =
        fs::temp_directory_path() / ("harvora_description_" + std::to_string(int(c.touched)) + ".json");
    std::ofstream(file) << R"({"maxParticles": 60})";
    Resources resources;
    resources.addFile("burst.json", file);
    EXPECT_EQ(ParticleDescription::load(resources, "burst.json").json().value("maxParticles", 0), 60);

    const auto modified = fs::last_write_time(file);
    std::ofstream(file) << R"({"maxParticles": 90})";
    fs::last_write_time(file, c.touched ? modified + std::chrono::seconds(2) : modified);
    auto again = ParticleDescription::load(resources, "burst.json");
    EXPECT_EQ(again.json().value("maxParticles", 0), c.expectedMax);
    // Overrides change the copy, not what later bursts get.
    again.override("maxParticles", 5);
    EXPECT_EQ(ParticleDescription::load(resources, "burst.json").json().value("maxParticles", 0),
              c.expectedMax);
    fs::remove(file);
  }
}

TEST(ParticleDescriptionCacheTest, ABrokenFileIsNotKept) {
  log::Capture quiet;
  const fs::path file = fs::temp_directory_path() / "harvora_description_broken.json";
  std::ofstream(file) << "{not json";
  Resources resources;
  resources.addFile("burst.json", file);
  EXPECT_TRUE(ParticleDescription::load(resources, "burst.json").json().is_null());
  EXPECT_TRUE(quiet.contains("is not valid JSON"));
  std::ofstream(file) << R"({"maxParticles": 30})";
  fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(2));
  EXPECT_EQ(ParticleDescription::load(resources, "burst.json").json().value("maxParticles", 0), 30);
  fs::remove(file);
}

}  // namespace
}  // namespace hv
