// The layer check (scripts/check-layers.sh) run on small source trees: it fails on an include that
// breaks a folder rule and names the file, the line and the include.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace hv::test {
namespace {

// One source file holding a single include, and what the check should say about it. The field
// named is read only when breaks is true.
struct LayerCase {
  const char* label;
  const char* file;     // under the tree's root
  const char* include;  // the include line
  bool breaks;
  const char* named;  // what the message names when it breaks
};

// GoogleTest finds this overload through the parameter's namespace and prints the label for a case
// instead of its raw bytes.
void PrintTo(const LayerCase& c, std::ostream* os) {
  *os << c.label;
}

struct CheckRun {
  // 0 means the check passed. Otherwise it is the wait status from pclose, or -1 if the shell
  // could not be started, so compare it with 0 only.
  int status = 0;
  std::string output;
};

CheckRun runCheck(const std::filesystem::path& root) {
  // popen reads only standard output, so 2>&1 is needed to catch messages the script writes to
  // standard error.
  const std::string command =
      "bash '" HARVORA_SOURCE_DIR "/scripts/check-layers.sh' '" + root.string() + "' 2>&1";
  CheckRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {-1, "could not start the check"};
  // A line longer than 511 characters arrives in several reads, which the loop joins again.
  std::array<char, 512> buffer{};
  while (fgets(buffer.data(), int(buffer.size()), pipe)) run.output += buffer.data();
  run.status = pclose(pipe);
  return run;
}

// Gives each case its own small source tree: SetUp builds it, the test adds its one file, and
// TearDown deletes it.
class LayerCheck : public ::testing::TestWithParam<LayerCase> {
 protected:
  void SetUp() override {
    // The hash of the label keeps the trees of different cases apart.
    root = std::filesystem::temp_directory_path() /
           ("harvora_layers_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            std::to_string(std::hash<std::string>{}(GetParam().label)));
    // A run that stopped before TearDown may have left a tree of this name, and its old files
    // would be checked too.
    std::filesystem::remove_all(root);
    // std::ofstream creates no folders, so without these the writes would fail silently.
    for (const char* folder : {"platform/display", "board", "game", "pieces", "levels"})
      std::filesystem::create_directories(root / folder);
    // Allowed includes that must not trip the check in any case. The headers they name are not in
    // the tree, so the check has to judge by the text of the include.
    write("board/fine.h", "#include <vector>\n#include \"board/piece.h\"\n#include \"platform/random.h\"\n");
  }
  void TearDown() override { std::filesystem::remove_all(root); }
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // script reads it.
  void write(const std::string& file, const std::string& text) { std::ofstream(root / file) << text; }
  std::filesystem::path root;
};

TEST_P(LayerCheck, FailsOnlyOnAnIncludeThatBreaksARuleAndNamesIt) {
  const auto& c = GetParam();
  write(c.file, std::string("#pragma once\n") + c.include + "\n");
  const CheckRun run = runCheck(root);
  if (c.breaks) {
    EXPECT_NE(run.status, 0) << run.output;
    // The status alone is not enough: a check that could not start is nonzero as well, but names
    // no file.
    EXPECT_NE(run.output.find(std::string(c.file) + ":2"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(c.named), std::string::npos) << run.output;
  } else {
    EXPECT_EQ(run.status, 0) << run.output;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Includes, LayerCheck,
    ::testing::Values(
        LayerCase{"platform includes the game", "platform/a.cpp", "#include \"game/game_scene.h\"", true,
                  "\"game/game_scene.h\""},
        LayerCase{"platform includes the board", "platform/b.h", "#include \"board/piece.h\"", true,
                  "\"board/piece.h\""},
        LayerCase{"platform includes itself", "platform/c.h", "#include \"platform/display/group.h\"", false,
                  ""},
        LayerCase{"board includes pieces", "board/d.h", "#include \"pieces/board_piece.h\"", true,
                  "\"pieces/board_piece.h\""},
        LayerCase{"board includes the game", "board/e.cpp", "#include \"game/cell_view.h\"", true,
                  "\"game/cell_view.h\""},
        LayerCase{"board includes a display object", "board/f.h", "#include \"platform/display/group.h\"",
                  true, "\"platform/display/group.h\""},
        LayerCase{"board includes tweens", "board/g.h", "#include \"platform/anim/tweens.h\"", true,
                  "\"platform/anim/tweens.h\""},
        LayerCase{"board includes SDL", "board/h.cpp", "#include <SDL2/SDL.h>", true, "<SDL2/SDL.h>"},
        LayerCase{"board includes plain geometry", "board/i.h", "#include \"platform/geometry.h\"", false,
                  ""},
        LayerCase{"board includes the display's resources", "board/l.h",
                  "#include \"platform/display/resources.h\"", true, "\"platform/display/resources.h\""},
        LayerCase{"board includes the level format", "board/j.h", "#include \"levels/map_object.h\"", false,
                  ""},
        LayerCase{"game includes anything", "game/k.h", "#include \"pieces/board_piece.h\"", false, ""}));

// Runs the same script on the real source folder, so a forbidden include there fails this test.
TEST(LayerCheckOnTheGame, TheGamesSourcesKeepTheRules) {
  const CheckRun run = runCheck(HARVORA_SOURCE_DIR "/src");
  EXPECT_EQ(run.status, 0) << run.output;
}

}  // namespace
}  // namespace hv::test
