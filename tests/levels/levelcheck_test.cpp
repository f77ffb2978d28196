// The level checker, run both as a library call and as the built tool that CI runs.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

#include "level_fixture.h"
#include "levels/level_report.h"

namespace hv {
namespace {

namespace fs = std::filesystem;

// Tests change levels in a LevelFolder copy, not here, because several of them rely on this folder
// holding the complete catalogue.
const fs::path kShippedLevels = fs::path(HARVORA_SOURCE_DIR) / "assets/levels";

// The status stays -1 when the pipe cannot be opened or the child does not exit normally, so
// neither case can pass for exit code 0.
struct ToolRun {
  int status = -1;
  std::string output;
};

// The command goes through the shell: the quotes keep a path with spaces in one piece, while
// options is pasted in bare so that it can hold flags or nothing. Standard error is merged into
// the output, so a test finds a message whichever stream it was written to.
ToolRun runTool(const fs::path& levels, const std::string& options = "") {
  const fs::path tool = fs::path(HARVORA_BUILD_DIR) / "tools/levelcheck/levelcheck";
  EXPECT_TRUE(fs::exists(tool)) << tool;
  ToolRun run;
  const std::string command =
      fmt::format("'{}' --levels '{}' {} 2>&1", tool.string(), levels.string(), options);
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return run;
  // The output is read to its end before the pipe is closed, so a long report cannot block the
  // tool on a full pipe. Appending n bytes keeps a short last block exact.
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
  // pclose waits for the child and returns a wait status, not the exit code. On Linux an exit code
  // of 1 arrives as 256, so it has to be unpacked before a test can compare it.
  const int raw = ::pclose(pipe);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

// A copy of the shipped catalogue with one field of level 17 (area02.json, 5th record) broken.
void writeBrokenCopy(const testing_levels::LevelFolder& folder) {
  for (const auto& entry : fs::directory_iterator(kShippedLevels)) {
    // copy_file throws when the target exists unless it is told to overwrite.
    fs::copy_file(entry.path(), folder.path() / entry.path().filename(),
                  fs::copy_options::overwrite_existing);
  }
  std::ifstream in(folder.path() / "area02.json");
  nlohmann::json area = nlohmann::json::parse(in);
  // Each area holds 12 levels, so area02.json starts at level 13 and index 4 is level 13 + 4 = 17.
  // The amount becomes text where a whole number is required, and the other fields stay as
  // shipped. The parse has already read the whole file, so writing over it next loses nothing.
  area[4]["GameInfo"]["amount"] = "three";
  folder.write("area02.json", area.dump(2));
}

TEST(LevelCheck, PassesOnTheShippedCatalogue) {
  std::ostringstream out;
  EXPECT_EQ(runLevelCheck(kShippedLevels, out), 0) << out.str();
  const std::string report = out.str();
  EXPECT_NE(report.find("level   1  score 1000"), std::string::npos) << report;
  EXPECT_NE(report.find("level  22  weed"), std::string::npos) << report;
  // The leading space matters: without it "10 errors" would match too.
  EXPECT_NE(report.find(" 0 errors"), std::string::npos);
  // The colon sets an error line apart from the closing count, which contains "errors" even when
  // there are none.
  EXPECT_EQ(report.find("error:"), std::string::npos);
}

TEST(LevelCheck, PrintsOneLinePerLevelWithItsFacts) {
  LevelDefinition level;
  level.number = 7;
  level.Moves = 22;
  level.Stars = {5000, 12000, 20000};
  level.GameInfo.type = ObjectiveType::Mud;
  level.GameInfo.amount = 14;
  level.levelSize = 11;
  level.topRow = 9;
  level.map = {{1, 1, {{"mud", MapObjectKind::Mud, std::nullopt}}, std::nullopt},
               {2, 1, {{"mud", MapObjectKind::Mud, std::nullopt}}, std::nullopt},
               {3, 3, {{"rock2", MapObjectKind::Rock, 2}}, std::nullopt}};
  // The two amounts of mud have different sources: "mud 14" is the objective from GameInfo, while
  // "mud 2" counts the cells of the map. Rock is listed before mud although the map has mud first,
  // so the obstacles do not follow map order.
  const std::string line = levelSummaryLine(level);
  EXPECT_NE(line.find("level   7"), std::string::npos) << line;
  EXPECT_NE(line.find("mud 14"), std::string::npos) << line;
  EXPECT_NE(line.find("rows 11 (top 9)"), std::string::npos) << line;
  EXPECT_NE(line.find("moves 22"), std::string::npos) << line;
  EXPECT_NE(line.find("obstacles rock 1, mud 2"), std::string::npos) << line;
  EXPECT_NE(line.find("stars 5000 12000 20000"), std::string::npos) << line;
  // The summary carries no line break of its own, so a caller that prints several levels has to
  // add one.
  EXPECT_EQ(line.find('\n'), std::string::npos);
}

TEST(LevelCheck, FailsOnABrokenCopyNamingFileLevelAndField) {
  testing_levels::LevelFolder folder;
  writeBrokenCopy(folder);
  std::ostringstream out;
  EXPECT_EQ(runLevelCheck(folder.path(), out), 1);
  EXPECT_NE(
      out.str().find("error: area02.json, level 17, GameInfo.amount: must be a whole number, not \"three\""),
      std::string::npos)
      << out.str();
}

TEST(LevelCheckTool, ExitsZeroOnTheShippedCatalogue) {
  const ToolRun run = runTool(kShippedLevels);
  EXPECT_EQ(run.status, 0) << run.output;
  // Level 24 is the last of the second area (2 x 12), so finding it shows that the tool went on
  // past the first file.
  EXPECT_NE(run.output.find("level  24"), std::string::npos) << run.output;
}

TEST(LevelCheckTool, ExitsNonZeroOnABrokenCopyNamingFileLevelAndField) {
  testing_levels::LevelFolder folder;
  writeBrokenCopy(folder);
  const ToolRun run = runTool(folder.path());
  EXPECT_NE(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("area02.json, level 17, GameInfo.amount"), std::string::npos) << run.output;
  // One broken field must count as one error, without follow-on errors for the same level. The
  // word stays plural even for one.
  EXPECT_NE(run.output.find("1 errors"), std::string::npos) << run.output;
}

// The tool reports the bounds and the unreadable files the game stops on, with the same words.
TEST(LevelCheckTool, ReportsOversizedFieldsAndUnreadableNumbers) {
  struct Case {
    const char* name;
    std::string area02;  // the text of area02.json in a copy of the shipped catalogue
    const char* reported;
  };
  std::ifstream in(kShippedLevels / "area02.json");
  const nlohmann::json shipped = nlohmann::json::parse(in);
  nlohmann::json tall = shipped;
  tall[4]["levelSize"] = 1000000;
  nlohmann::json tallest = shipped;
  // This is the largest value a signed 32-bit integer holds, so the number itself can still be
  // read and it is the row limit that has to reject it.
  tallest[4]["levelSize"] = 2147483647;
  // The first two rows parse and break a limit, so their message names the level and field. The
  // last two fail in the parser and can name just the file: 5e308 is above the largest double,
  // about 1.8e308, and 100000 brackets are far beyond the 64 levels allowed.
  const Case cases[] = {
      {"levelSize 1,000,000", tall.dump(), "area02.json, level 17, levelSize: must be at most 36 rows"},
      {"levelSize 2^31-1", tallest.dump(), "area02.json, level 17, levelSize: must be at most 36 rows"},
      {"5e308", R"([{"Moves": 5e308}])", "area02.json: is not valid JSON: a number is too large"},
      {"deep", std::string(100000, '[') + std::string(100000, ']'),
       "area02.json: is not valid JSON: nested deeper than 64 levels"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing_levels::LevelFolder folder;
    writeBrokenCopy(folder);
    // This replaces the broken area02.json, so the amount "three" is gone and the case's own text
    // is what gets reported.
    folder.write("area02.json", c.area02);
    const ToolRun run = runTool(folder.path());
    // Exactly 1 is expected, not merely non-zero, so a tool that crashed on the deep nesting would
    // fail here.
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find(c.reported), std::string::npos) << run.output;
  }
}

// With --complete the tool fails on a catalogue that lacks an area or a level, naming what is missing.
TEST(LevelCheckTool, CompleteNeedsAllElevenAreas) {
  struct Case {
    const char* name;
    std::function<void(const testing_levels::LevelFolder&)> change;
    int status;
    const char* reported;
  };
  // The counts follow from 12 levels per area: 11 x 12 = 132, one area less gives 120, and one
  // record less gives 131. In the last row all eleven files are present, so the level count alone
  // reveals the gap.
  const Case cases[] = {
      {"shipped", [](const testing_levels::LevelFolder&) {}, 0, "11 areas, 132 levels, 0 errors"},
      {"without the last area",
       [](const testing_levels::LevelFolder& f) { fs::remove(f.path() / "area11.json"); }, 1,
       "holds 10 of the 11 areas and 120 of the 132 levels: missing area11.json"},
      {"without the last two areas",
       [](const testing_levels::LevelFolder& f) {
         fs::remove(f.path() / "area10.json");
         fs::remove(f.path() / "area11.json");
       },
       1, "missing area10.json, area11.json"},
      {"a last area one level short",
       [](const testing_levels::LevelFolder& f) {
         std::ifstream in(f.path() / "area11.json");
         nlohmann::json area = nlohmann::json::parse(in);
         area.erase(area.size() - 1);
         f.write("area11.json", area.dump(2));
       },
       1, "holds 11 of the 11 areas and 131 of the 132 levels"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing_levels::LevelFolder folder;
    for (const auto& entry : fs::directory_iterator(kShippedLevels))
      fs::copy_file(entry.path(), folder.path() / entry.path().filename());
    // The change has to come after the copy and before the run, since it removes or rewrites files
    // that the copy put there.
    c.change(folder);
    const ToolRun run = runTool(folder.path(), "--complete");
    EXPECT_EQ(run.status, c.status) << run.output;
    EXPECT_NE(run.output.find(c.reported), std::string::npos) << run.output;
  }
  // Without --complete, a catalogue still being written is sound.
  testing_levels::LevelFolder partial;
  // A single area gives 1 x 12 levels and passes, where the same folder with --complete would lack
  // ten areas.
  fs::copy_file(kShippedLevels / "area01.json", partial.path() / "area01.json");
  const ToolRun run = runTool(partial.path());
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("1 areas, 12 levels, 0 errors"), std::string::npos) << run.output;
}

TEST(LevelCheckTool, ExitsNonZeroWhenTheFolderIsMissing) {
  const ToolRun run = runTool("/nonexistent/levels");
  EXPECT_NE(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("the level folder does not exist"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace hv
