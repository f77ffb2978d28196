// Hand-made bad resource files, each given to the game binary in a copy of the build's resource
// folder: every one ends with a clear message naming the file, never a crash, a hang or silence.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "support/temp_dir.h"

namespace hv {
namespace {
namespace fs = std::filesystem;

const fs::path kRes = fs::path(HARVORA_BUILD_DIR) / "res";

// The build's resource folder with `replaced` entries (relative paths) left for the case to write:
// every other entry links to the original, folders on the way to a replaced file are real.
void linkResources(const fs::path& from, const fs::path& to, const std::vector<fs::path>& replaced,
                   const fs::path& relative = {}) {
  fs::create_directories(to);
  for (const auto& entry : fs::directory_iterator(from)) {
    const fs::path rel = relative / entry.path().filename();
    bool onTheWay = false, isReplaced = false;
    for (const auto& r : replaced) {
      if (r == rel) isReplaced = true;
      if (r.string().starts_with(rel.string() + "/")) onTheWay = true;
    }
    if (isReplaced) continue;
    if (onTheWay) {
      linkResources(entry.path(), to / entry.path().filename(), replaced, rel);
    } else {
      fs::create_symlink(entry.path(), to / entry.path().filename());
    }
  }
}

std::string areaWith(const std::function<void(std::string&)>& change) {
  std::ifstream in(kRes / "levels" / "area01.json");
  std::stringstream text;
  text << in.rdbuf();
  std::string area = text.str();
  change(area);
  return area;
}

// The area file with `field` written first into its first level record.
std::string firstLevelWith(const std::string& field) {
  return areaWith([&](std::string& area) { area.insert(area.find('{') + 1, field + ", "); });
}

struct BadInput {
  std::string name;
  fs::path file;         // relative to the resource folder
  std::string contents;  // what the file holds instead
  std::string arguments;
  int status;                         // the exit status the game must end with
  std::vector<std::string> messages;  // fragments the output must hold
};

std::vector<BadInput> badInputs() {
  const std::string level = "--headless --frames 90 --level 1";
  const std::string demo = "--headless --frames 90 --demo";
  const std::string autoplay = "--autoplay --level 1";
  const std::string nested = std::string(100000, '[') + std::string(100000, ']');
  std::string wildParticles;
  {
    std::ifstream in(kRes / "particles" / "game_particle.json");
    std::stringstream text;
    text << in.rdbuf();
    wildParticles = text.str();
    // Written last, so these win over the file's own values.
    wildParticles.insert(wildParticles.rfind('}'), R"(, "speed": 1e300, "blendFuncSource": 1e30)");
  }
  return {
      {"AreaNumberTooLarge",
       "levels/area01.json",
       firstLevelWith(R"("seed": 5e308)"),
       level,
       2,
       {"area01.json: is not valid JSON: a number is too large", "the level catalogue has 1 error(s)"}},
      {"AreaNestedTooDeep",
       "levels/area01.json",
       nested,
       level,
       2,
       {"area01.json: is not valid JSON: nested deeper than 64 levels"}},
      {"LevelSizeMillion",
       "levels/area01.json",
       firstLevelWith(R"("levelSize": 1000000)"),
       level,
       2,
       {"area01.json, level 1, levelSize: must be at most 36 rows"}},
      {"LevelSizeIntMax",
       "levels/area01.json",
       firstLevelWith(R"("levelSize": 2147483647)"),
       level,
       2,
       {"area01.json, level 1, levelSize: must be at most 36 rows"}},
      {"AutoplayAreaNumberTooLarge",
       "levels/area01.json",
       firstLevelWith(R"("Moves": 5e308)"),
       autoplay,
       2,
       {"area01.json: is not valid JSON: a number is too large", "error"}},
      {"SheetTableArray",
       "game_sprites.json",
       "[1, 2]",
       level,
       2,
       {"game_sprites.json is [1,2], not a sheet table", "no usable \"game_sprites.png\" sheet"}},
      {"SheetTableNestedTooDeep",
       "game_sprites.json",
       nested,
       level,
       2,
       {"game_sprites.json is not valid JSON: nested deeper than 64 levels"}},
      {"SheetFrameCoordinateText",
       "game_sprites.json",
       R"({"frames": {"tile_1": {"frame": {"x": "left", "y": 0, "w": 8, "h": 8}},
                      "tile_2": {"frame": {"x": 0, "y": 0, "w": 8, "h": 8}}}})",
       level,
       0,
       {"game_sprites.json: frame \"tile_1\" has \"x\" \"left\""}},
      {"SheetFrameCoordinateHuge",
       "game_sprites.json",
       R"({"frames": {"tile_1": {"frame": {"x": 1e300, "y": 0, "w": 8, "h": 8}},
                      "tile_2": {"frame": {"x": 0, "y": 0, "w": 8, "h": 8}}}})",
       level,
       0,
       {"game_sprites.json: frame \"tile_1\" has \"x\" 1e+300"}},
      {"ParticlesWild",
       "particles/game_particle.json",
       wildParticles,
       demo,
       0,
       {"game_particle.json\": \"speed\" is 1e+300, out of -100000 to 100000; 100000 is used",
        "game_particle.json\": \"blendFuncSource\" is 1e+30"}},
      {"ParticlesNumberTooLarge",
       "particles/game_particle.json",
       R"({"maxParticles": 5e308})",
       demo,
       0,
       {"game_particle.json (\"game_particle.json\") is not valid JSON: a number is too large"}},
  };
}

class BadInputRun : public testing::TestWithParam<BadInput> {};

TEST_P(BadInputRun, EndsWithAClearMessageNamingTheFile) {
  const BadInput& c = GetParam();
  test::TempDir dir;
  const fs::path res = dir.path() / "res";
  linkResources(kRes, res, {c.file});
  test::writeText(res / c.file, c.contents);
  const fs::path output = dir.path() / "output.txt";
  // A hang shows as the timeout's status 124.
  const std::string command = "SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen timeout 120 '" +
                              (fs::path(HARVORA_BUILD_DIR) / "harvora").string() + "' " + c.arguments +
                              " --res '" + res.string() + "' --data-dir '" + (dir.path() / "data").string() +
                              "' > '" + output.string() + "' 2>&1";
  const int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw)) << "killed by a signal";
  const std::string text = test::readText(output);
  EXPECT_EQ(WEXITSTATUS(raw), c.status) << text.substr(0, 4000);
  for (const auto& message : c.messages) {
    EXPECT_NE(text.find(message), std::string::npos) << "missing \"" << message << "\" in:\n"
                                                     << text.substr(0, 4000);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, BadInputRun, testing::ValuesIn(badInputs()),
                         [](const testing::TestParamInfo<BadInput>& info) { return info.param.name; });

}  // namespace
}  // namespace hv
